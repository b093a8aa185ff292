// New machine through the real path: load Orrindel.so by bare name, find the export, call it,
// unload, for every machine, each with five parts and three installations.
//
//   NewComputerBench [calls]      (default 10000)
//
// Runs against a fresh database in a temporary folder and private settings, so it touches
// nothing of the user's.
#include "InventoryDatabase.h"
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

int main(int argc, char** argv)
{
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    QCoreApplication app(argc, argv);
    // The record libraries are built into the program folder, not beside the benchmark.
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    const int calls = argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: NewComputerBench [calls]\n");
        return 2;
    }

    try {
        QTemporaryDir databaseDir;
        // Held open for the whole run, as the calling program holds its own connection: the
        // libraries' connections then never close the database as its last user.
        const auto db = InventoryDatabase::create(databaseDir.path());
        {
            SettingsStore settings;
            settings.writeString(QStringLiteral("Network Directory"), databaseDir.path());
            settings.sync();
        }

        TComputer computer;
        computer.VendorID = -1;
        computer.Status = QStringLiteral("OK");
        computer.setPurchaseDate(QDate(2024, 5, 1));
        computer.NextService = -1.0;
        std::vector<TPart> parts(5);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            parts[i].Description = QStringLiteral("Part %1").arg(i + 1);
            parts[i].SerialNumber = QStringLiteral("SN-%1").arg(i + 1);
            parts[i].VendorID = -1;
            parts[i].setPurchaseDate(QDate(2024, 5, 1));
            computer.Parts.Add(&parts[i]);
        }
        std::vector<TSoftwareInstallation> installations(3);
        for (std::size_t i = 0; i < installations.size(); ++i) {
            installations[i].ProductID = static_cast<int>(i) + 1;
            computer.Installations.Add(&installations[i]);
        }

        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < calls; ++i) {
            computer.Name = QStringLiteral("PC-%1").arg(i);
            RecordLibraries::NewComputer(computer);
        }
        const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

        const int machines = db->selectValue(QStringLiteral("SELECT count(*) FROM \"Computers\""),
                                             {}, QStringLiteral("Counting"))
                                 .toInt();
        const int stored = db->selectValue(QStringLiteral("SELECT count(*) FROM \"Components\""),
                                           {}, QStringLiteral("Counting"))
                               .toInt();
        std::printf("%d New machine calls (5 parts, 3 installations each): %.2f s, %.3f ms per "
                    "call, %.0f calls/s; %d machines and %d parts stored\n",
                    calls, seconds, seconds * 1000.0 / calls, calls / seconds, machines, stored);
        return machines == calls && stored == 5 * calls ? 0 : 1;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
