#pragma once

#include "Data.h"
#include "InventoryDatabase.h"
#include "Main.h"
#include "TestDatabaseServer.h"
#include "TestEnvironment.h"
#include "TestHelpers.h"
#include "db/DatabaseConnection.h"
#include "settings/SettingsStore.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

// A database made through the real schema in a temporary directory that the settings name as
// the database directory, a connection standing for another program's writes, and, once
// open() runs, Quillmoor's data module and main window over it. For the suites that link
// corvantis_inventory.
class MainWindowFixture
{
public:
    MainWindowFixture()
    {
        TestEnvironment::clearSettings();
        TestEnvironment::messages().clear();
        TestDatabaseServer::prepareDirectory(dir.path());
        other = InventoryDatabase::create(dir.path());
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), dir.path());
        settings.sync();
    }
    ~MainWindowFixture()
    {
        window.reset();
        module.reset();
    }

    void open()
    {
        module = std::make_unique<TmodMain>();
        module->modMainCreate();
        // The tests say when the views re-read; no tick may do it for them.
        module->RefreshTimer->stop();
        window = std::make_unique<TfrmMain>(module.get());
    }

    int insert(const QString& table, const QVariantMap& values)
    {
        return insertRow(*other, table, values);
    }

    QTemporaryDir dir;
    std::unique_ptr<DatabaseConnection> other;
    std::unique_ptr<TmodMain> module;
    std::unique_ptr<TfrmMain> window;
};
