#pragma once

// What the window benches share: settings of their own, the inventory they time, the rounds
// asked for, and the median of the rounds.

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QList>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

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
