#pragma once

#include "RecordingHelp.h"
#include "TestHelpers.h"

// Helpers of the record-dialog suites: a database of their own and a driver for dialogs that
// run modally inside their entry functions.

#include "InventoryDatabase.h"
#include "TestDatabaseServer.h"
#include "TestEnvironment.h"
#include "settings/SettingsStore.h"
#include "ui/HelpService.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

// A fresh database in a temporary folder, made the database directory of the settings.
class TestDatabase
{
public:
    TestDatabase()
    {
        TestDatabaseServer::prepareDirectory(m_dir.path());
        m_db = InventoryDatabase::create(m_dir.path());
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), m_dir.path() + QLatin1Char('/'));
        settings.sync();
    }

    DatabaseConnection& db() { return *m_db; }
    // The database directory, as the settings name it (without the separator).
    QString directory() const { return m_dir.path(); }

    QVariant value(const QString& sql, const QVariantList& values = {})
    {
        return m_db->selectValue(sql, values, QStringLiteral("test"));
    }

    // The rows as "column=value" texts joined by '|', NULL for no value.
    QStringList rows(const QString& sql, const QVariantList& values = {})
    {
        return rowTexts(*m_db, sql, values);
    }

    // Another user's write, on a connection of its own.
    void otherUser(const QString& sql, const QVariantList& values)
    {
        const auto other = InventoryDatabase::open(m_dir.path());
        other->execute(sql, values, QStringLiteral("other user"));
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DatabaseConnection> m_db;
};

// Runs script once on the next modal dialog that opens (not the one open now). A dialog the
// script leaves open is cancelled afterwards, so a failed check never leaves a test waiting.
// Returns the poller, which goes once it has run; delete it if no dialog is expected.
inline QPointer<QTimer> onNextModal(std::function<void(QDialog*)> script)
{
    QPointer<QWidget> before = QApplication::activeModalWidget();
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, before, script] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog == before.data() || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        QPointer<QDialog> guard(dialog);
        script(dialog);
        if (guard && guard->isVisible())
            guard->done(QDialog::Rejected);
    });
    timer->start();
    return timer;
}

// Shows a dialog made for a test and waits until it has the focus, so keys reach it.
inline bool showActive(QWidget* dialog)
{
    dialog->show();
    dialog->activateWindow();
    return QTest::qWaitForWindowActive(dialog);
}

// Whether the settings file holds the section `section`, where a form keeps its size and place.
inline bool formStored(const QString& section)
{
    const QSettings settings(TestEnvironment::settingsFile(), QSettings::IniFormat);
    return settings.childGroups().contains(section);
}
