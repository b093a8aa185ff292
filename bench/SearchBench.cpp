// Times the find window on a generated inventory (build/bench/corvantis_generate): the search
// alone (its query opened on the first hits), Find as the user presses it (search and first hit
// shown), showing a hit in the main window, and Find Next.
// Goals: exact name under 5 ms, partial name under 50 ms, Notes under 100 ms, first hit shown
// under 50 ms; Find by machine name, button to the hit shown, under 5 ms exact and under 15 ms
// partial. Beside them the floor: plain SQLite reading the first hit of the same search.
//
//   QT_QPA_PLATFORM=offscreen build/bench/SearchBench <inventory directory> [rounds]
// (a directory on a server too; the floor is then left out)

#include "BenchSupport.h"
#include "Data.h"
#include "Main.h"
#include "QuillmoorStartup.h"
#include "Search.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "ui/Application.h"
#include "ui/MessageService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
// Counts the messages instead of showing them, so no box waits for a click.
class CountingMessages : public MessageService
{
public:
    int question(const QString&) override { return Ok; }
    void information(const QString&) override { ++shown; }
    void error(const QString& text) override
    {
        ++shown;
        std::fprintf(stderr, "error: %s\n", qPrintable(text));
    }
    int shown = 0;
};

struct Case
{
    const char* name;
    int table;
    const char* field;
    bool partial;
    const char* text;
    double goalMs; // of the search alone
    // Plain SQLite's first hit of the same search (the text bound), and the goal for Find; none
    // where no floor is measured.
    const char* floorSql = nullptr;
    double findGoalMs = 0;
};
const Case Cases[] = {
    {"machine name, exact", TfrmSearch::Computers, "Name", false, "PC050000", 5,
     "SELECT * FROM Computers WHERE Name = ?1 COLLATE NOCASE", 5},
    {"machine name, partial", TfrmSearch::Computers, "Name", true, "05000", 50,
     "SELECT * FROM Computers WHERE Name LIKE '%' || ?1 || '%'", 15},
    {"machine notes", TfrmSearch::Computers, "Notes", true, "spring", 100},
    // No note holds it: every note is read.
    {"machine notes, no hit", TfrmSearch::Computers, "Notes", true, "Spring", 100},
    {"machine name, partial, no hit", TfrmSearch::Computers, "Name", true, "QX", 50},
    // Every letter's case folded, the text's beyond ASCII: every name read.
    {"machine name, partial, accented, no hit", TfrmSearch::Computers, "Name", true, "ZÜRICH", 50},
    {"machine serial, partial", TfrmSearch::Computers, "Serial Number", true, "12345", 50},
    // The date as the boxes write it, made for every row it reads; no date holds the text.
    {"machine purchase date, partial, no hit", TfrmSearch::Computers, "Purchase Date", true, "99/",
     50},
    {"part description, exact", TfrmSearch::ComponentsAndSpareParts, "Description", false,
     "Monitor", 5},
    {"product name, partial", TfrmSearch::SoftwareProducts, "Product Name", true, "4999", 50},
    {"installations of a product", TfrmSearch::InstalledSoftware, "Software Product", false,
     "Product 777", 50},
    {"vendor organisation, partial", TfrmSearch::Vendors, "Organisation", true, "Supplies 19", 50},
};

double timeMs(const std::function<void()>& step)
{
    QElapsedTimer clock;
    clock.start();
    step();
    return clock.nsecsElapsed() / 1e6;
}

void choose(TfrmSearch& search, const Case& c)
{
    search.findChild<QComboBox*>(QStringLiteral("cboDatabase"))->setCurrentIndex(c.table);
    search.SearchItemChange();
    search.findChild<QComboBox*>(QStringLiteral("cboSearchField"))
        ->setCurrentIndex(TfrmSearch::fieldIndexOf(c.table, QString::fromLatin1(c.field)));
    search.FieldChange();
    search.findChild<QLineEdit*>(QStringLiteral("ebSearch"))->setText(QString::fromUtf8(c.text));
    auto* partial = search.findChild<QCheckBox*>(QStringLiteral("chkPartialOK"));
    if (partial->isEnabled())
        partial->setChecked(c.partial);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: SearchBench <inventory directory> [rounds]\n");
        return 2;
    }
    QTemporaryDir config;
    BenchSupport::useOwnSettings(config);
    Application app(argc, argv);
    const int rounds = BenchSupport::rounds(argc, argv, 9);
    BenchSupport::useInventory(QString::fromLocal8Bit(argv[1]));
    auto messages = std::make_unique<CountingMessages>();
    CountingMessages* counted = messages.get();
    MessageService::install(std::move(messages));

    QuillmoorStartup startup;
    if (!startup.run())
        return 1;
    TfrmMain* window = startup.mainWindow();
    TmodMain* data = startup.dataModule();
    data->RefreshTimer->stop();
    TfrmSearch* search = window->searchWindow();
    search->SetTargetPages(window);

    std::printf("%-30s %9s %9s %9s %9s %6s %7s %6s  (median of %d, ms)\n", "case", "search", "Find",
                "show hit", "Find Next", "goal", "floor", "Find goal", rounds);
    bool allMet = true;
    for (const Case& c : Cases) {
        choose(*search, c);
        QList<double> searchMs, findMs, showMs, nextMs;
        for (int round = 0; round < rounds; ++round) {
            // Each hit is shown from the start of the lists, so showing it moves them.
            window->dxSideBar1ItemClick(TfrmMain::Servicing);
            for (Dataset* d : {static_cast<Dataset*>(data->tblComputers),
                               static_cast<Dataset*>(data->tblProducts),
                               static_cast<Dataset*>(data->tblVendors)})
                d->first();
            findMs << timeMs([&] { search->FindFirst(); });
            searchMs << timeMs([&] {
                search->qrySearch()->close();
                search->qrySearch()->open();
            });
            window->dxSideBar1ItemClick(TfrmMain::Servicing);
            data->tblComputers->first();
            data->tblProducts->first();
            data->tblVendors->first();
            showMs << timeMs([&] { search->GotoFoundRecord(); });
            nextMs << timeMs([&] { search->FindNext(); });
        }
        const double s = BenchSupport::median(searchMs), f = BenchSupport::median(findMs),
                     h = BenchSupport::median(showMs);
        QList<double> floorMs;
        // The floor is SQLite's own statement; on a server there is none to set beside.
        const bool floorMeasured = c.floorSql && !data->connection()->onServer();
        if (floorMeasured) {
            QSqlQuery floor(data->connection()->database());
            floor.setForwardOnly(true);
            floor.prepare(QString::fromLatin1(c.floorSql));
            floor.bindValue(0, QString::fromUtf8(c.text));
            for (int round = 0; round < rounds; ++round)
                floorMs << timeMs([&] {
                    floor.exec();
                    floor.next();
                    floor.finish();
                });
        }
        const bool met = s < c.goalMs && h < 50 && (c.findGoalMs == 0 || f < c.findGoalMs);
        allMet = allMet && met;
        std::printf(
            "%-30s %9.2f %9.2f %9.2f %9.2f %6.0f %7s %6s %s\n", c.name, s, f, h,
            BenchSupport::median(nextMs), c.goalMs,
            floorMeasured ? qPrintable(QString::number(BenchSupport::median(floorMs), 'f', 2)) : "",
            c.findGoalMs > 0 ? qPrintable(QString::number(c.findGoalMs)) : "", met ? "" : "MISSED");
    }
    if (counted->shown)
        std::printf("messages shown: %d (no hit, or Find Next past the last)\n", counted->shown);
    return allMet ? 0 : 1;
}
