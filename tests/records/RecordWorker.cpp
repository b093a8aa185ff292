// A program on another machine, for the record-library tests: it names the database directory
// in its own settings (XDG_CONFIG_HOME picks the folder, one per machine), prints "ready", waits
// for a line on stdin, then works through the record store or a record library:
//   <directory> licences <medium key> <count>  adds 1 to the medium's "Licenses", <count> times,
//                                              each a read and a write in one transaction;
//                                              prints the count it wrote last
//   <directory> new-machine <name>             stores a new machine, prints its key
// A failure goes to stderr (exit 1).
#include "InventoryObjects.h"
#include "RecordLibraries.h"
#include "RecordStore.h"
#include "TableDefinitions.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

namespace {

void waitForGo()
{
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

// Prints the count it wrote last.
void addLicences(int mediumKey, int count)
{
    int written = 0;
    const TableDef& media = InventoryTable(QStringLiteral("SoftwareMedia"));
    const QString licences = QStringLiteral("Licenses");
    for (int i = 0; i < count; ++i) {
        RecordStore::transact([&](DatabaseConnection& db) {
            const int held =
                db.selectValue(QStringLiteral("SELECT \"Licenses\" FROM \"SoftwareMedia\" "
                                              "WHERE \"MediaID\" = ?"),
                               {mediumKey}, QStringLiteral("Reading the licences"))
                    .toInt();
            written = held + 1;
            RecordStore::updateRow(db, media, mediumKey, licences, written,
                                   QStringLiteral("Counting a licence"));
        });
    }
    std::cout << written << std::endl;
}

void newMachine(const QString& name)
{
    TComputer machine;
    machine.Name = name;
    machine.VendorID = -1;
    machine.Status = QStringLiteral("OK");
    machine.PurchaseDate = -1.0;
    machine.NextService = -1.0;
    std::cout << RecordLibraries::NewComputer(machine) << std::endl;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    // The record libraries are found in the build's program folder, as the tests find them.
    ProgramFolder::setPath(QStringLiteral(CORVANTIS_BIN_DIR));
    try {
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), args.at(1));
        settings.sync();
        if (args.size() == 5 && args.at(2) == QLatin1String("licences")) {
            waitForGo();
            addLicences(args.at(3).toInt(), args.at(4).toInt());
        } else if (args.size() == 4 && args.at(2) == QLatin1String("new-machine")) {
            waitForGo();
            newMachine(args.at(3));
        } else {
            return 2;
        }
    } catch (const AppError& error) {
        std::cerr << error.what() << std::endl;
        return 1;
    }
    return 0;
}
