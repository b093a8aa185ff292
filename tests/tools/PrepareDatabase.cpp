// Prepares a database for a program started as a user starts it: makes an empty database in the
// directory given as its argument and names it in the settings ("Network Directory") of the
// user that XDG_CONFIG_HOME points at.
#include "InventoryDatabase.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QString directory = QString::fromLocal8Bit(argv[1]);
    try {
        QDir().mkpath(directory);
        InventoryDatabase::create(directory);
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), directory);
        settings.sync();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
