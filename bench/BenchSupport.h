#pragma once

// What the benches share: settings of their own, the inventory they time (or a scratch copy),
// the rounds asked for, and the median of the rounds.

#include "InventoryDatabase.h"
#include "core/AppError.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QList>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <memory>

namespace BenchSupport {

// Points the settings into `config`, so the bench neither reads nor writes the user's, and
// runs offscreen unless told otherwise. Call before the application is made.
inline void useOwnSettings(const QTemporaryDir& config)
{
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The rounds asked for as the second argument (at least 1), or `fallback` when none is given.
inline int rounds(int argc, char** argv, int fallback)
{
    return argc > 2 ? std::max(1, std::atoi(argv[2])) : fallback;
}

// Makes `directory` the database directory of the settings.
inline void useInventory(const QString& directory)
{
    SettingsStore settings;
    settings.writeString(QStringLiteral("Network Directory"), directory);
    settings.sync();
}

// Whether `source` is a database directory naming a server database (it holds Corvantis.server).
inline bool serverSource(const char* source)
{
    return source && InventoryDatabase::onServer(QFile::decodeName(source));
}

// The database directory scratchInventory() uses for the same arguments.
inline QString scratchDirectory(const QTemporaryDir& directory, const char* source)
{
    return serverSource(source) ? QFile::decodeName(source) : directory.path();
}

// A database in `directory` to change at will, made the settings' database directory: a copy of
// the database file `source`, or a new empty one when `source` is null. A server database
// (`source` a directory with a connection file) cannot be copied as a file: it is changed in
// place. The connection is held for the whole run, as a program holds its own. Throws AppError.
inline std::unique_ptr<DatabaseConnection> scratchInventory(const QTemporaryDir& directory,
                                                            const char* source)
{
    if (serverSource(source)) {
        const QString server = QFile::decodeName(source);
        auto connection = InventoryDatabase::open(server);
        useInventory(server);
        return connection;
    }
    const QString file = InventoryDatabase::filePath(directory.path());
    if (source && !QFile::copy(QFile::decodeName(source), file))
        throw AppError(QStringLiteral("Could not copy %1").arg(QFile::decodeName(source)));
    auto connection = source ? InventoryDatabase::open(directory.path())
                             : InventoryDatabase::create(directory.path());
    useInventory(directory.path());
    return connection;
}

// The middle value (the upper one of an even count); 0 for none.
inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Runs the events a change queued (layout, paint) so the window is on screen.
inline void settle(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}

} // namespace BenchSupport
