// New machine from a machine template through the real path: fetch the template from
// Orrimark.so (load by bare name, find the export, call; the library stays loaded while the
// template lives), build the new machine from it, hand it to Orrindel.so (load, call, unload),
// then free the template and unload Orrimark. The template has 20 part templates and 10
// default products. The pickers and the New Machine dialog are left out: what is measured is
// the work between the user's two clicks.
//
//   NewMachineFromTemplateBench [calls [database file]]   (default 2000 calls, a fresh database)
//
// Runs in a temporary folder with private settings, on a copy of the given database (such as
// the generated 100,000-machine inventory), so it touches nothing of the user's.
// Goal: under 5 ms a machine.
#include "BenchSupport.h"
#include "ComputerFromTemplate.h"
#include "InventoryDatabase.h"
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int makeTemplate()
{
    TComputerTemplate t;
    t.Description = QStringLiteral("Standard workstation");
    t.Location = QStringLiteral("Head office");
    t.Make = QStringLiteral("Dell");
    t.Model = QStringLiteral("OptiPlex 7010");
    t.Status = QStringLiteral("OK");
    t.VendorID = -1;
    t.Notes = QStringList{QStringLiteral("Standard build"), QStringLiteral("Imaged monthly")};
    std::vector<TPartTemplate> parts(20);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        parts[i].Description = QStringLiteral("Component %1").arg(i + 1);
        parts[i].Make = QStringLiteral("Make %1").arg(i % 4);
        parts[i].Model = QStringLiteral("Model %1").arg(i);
        parts[i].WarrantyDetails = QStringLiteral("3 years");
        parts[i].VendorID = -1;
        t.PartTemplates.Add(&parts[i]);
    }
    std::vector<TSoftwareInstallation> software(10);
    for (std::size_t i = 0; i < software.size(); ++i) {
        // Default software must name products that exist.
        TSoftwareProduct product;
        product.ProductName = QStringLiteral("Bench product %1").arg(i + 1);
        software[i].ProductID = RecordLibraries::NewProduct(product);
        t.InstallationTemplates.Add(&software[i]);
    }
    return RecordLibraries::NewComputerTemplate(t);
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir settingsHome;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settingsHome.path()));
    QCoreApplication app(argc, argv);
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    const int calls = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    if (calls <= 0) {
        std::fprintf(stderr, "usage: NewMachineFromTemplateBench [calls [database file]]\n");
        return 2;
    }

    try {
        QTemporaryDir databaseDir;
        const auto db = BenchSupport::scratchInventory(databaseDir, argc > 2 ? argv[2] : nullptr);
        const auto count = [&](const char* table) {
            return db
                ->selectValue(
                    QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table)), {},
                    QStringLiteral("Counting"))
                .toInt();
        };
        const int machinesBefore = count("Computers");
        const int partsBefore = count("Components");
        const int templateId = makeTemplate();

        std::vector<double> fetch, store, whole;
        fetch.reserve(calls);
        store.reserve(calls);
        whole.reserve(calls);
        QElapsedTimer timer;
        for (int i = 0; i < calls; ++i) {
            timer.start();
            {
                const auto computerTemplate = RecordLibraries::ComputerTemplateWithID(templateId);
                if (!computerTemplate)
                    throw AppError(QStringLiteral("The template went missing."));
                const qint64 fetched = timer.nsecsElapsed();
                ComputerFromTemplate computer(*computerTemplate);
                computer.computer().Name = QStringLiteral("TPL-%1").arg(i);
                RecordLibraries::NewComputer(computer.computer());
                store.push_back(static_cast<double>(timer.nsecsElapsed() - fetched) / 1e6);
                fetch.push_back(static_cast<double>(fetched) / 1e6);
            }
            whole.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        }

        const int machines = count("Computers") - machinesBefore;
        const int parts = count("Components") - partsBefore;
        double total = 0;
        for (double ms : whole)
            total += ms;
        const double mean = total / calls;
        std::printf("%d new machines from a template (20 parts, 10 installations) on a database "
                    "of %d machines:\n"
                    "  whole: mean %.3f ms, median %.3f ms, 95th percentile %.3f ms\n"
                    "  fetch template (Orrimark): median %.3f ms; build and store (Orrindel): "
                    "median %.3f ms\n"
                    "  goal under 5 ms a machine: %s\n",
                    calls, machinesBefore, mean, percentile(whole, 0.5), percentile(whole, 0.95),
                    percentile(fetch, 0.5), percentile(store, 0.5), mean < 5.0 ? "met" : "missed");
        return machines == calls && parts == 20 * calls ? 0 : 1;
    } catch (const AppError& e) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(e.message()));
        return 1;
    }
}
