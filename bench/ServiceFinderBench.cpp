// Times Fennickel's searches on a generated inventory (build/bench/corvantis_generate, 200,000
// service jobs): from Find pressed to the first hit shown in the window (located, its names
// looked up, painted), and one Next. The goal: under 50 ms to the first hit for every field.
//
//   QT_QPA_PLATFORM=offscreen build/bench/ServiceFinderBench <inventory directory> [rounds]

#include "BenchSupport.h"
#include "Rummage.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "ui/Application.h"
#include "ui/DateBox.h"
#include "ui/MessageService.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>
#include <cstdio>

namespace {

struct Search
{
    const char* field;
    QString text;
    const char* what;
};

// Answers every message silently, so a search without hits does not wait for a person.
class SilentMessages : public MessageService
{
public:
    int question(const QString&) override { return Ok; }
    void information(const QString&) override {}
    void error(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: ServiceFinderBench <inventory directory> [rounds]\n");
        return 2;
    }
    QTemporaryDir config;
    BenchSupport::useOwnSettings(config);
    Application app(argc, argv);
    MessageService::install(std::make_unique<SilentMessages>());
    const int rounds = BenchSupport::rounds(argc, argv, 5);
    BenchSupport::useInventory(QString::fromLocal8Bit(argv[1]));

    QElapsedTimer clock;
    clock.start();
    TfrmRummage window;
    window.show();
    BenchSupport::settle(&window);
    std::printf("window open, first job shown: %8.1f ms\n", clock.nsecsElapsed() / 1e6);

    const QString date = QDate(2015, 6, 15).toString(DateBox::standardFormat());
    // Sparse searches read far for their hits; broad ones stop after a block.
    const Search searches[] = {
        {"Vendor", QStringLiteral("Supplies 1234"), "one vendor (~100 jobs)"},
        {"Vendor", QStringLiteral("Hexlan"), "a tenth of the vendors"},
        {"Vendor", QStringLiteral("nobody"), "no vendor"},
        {"Computer", QStringLiteral("PC054321"), "one machine"},
        {"Component", QStringLiteral("Monitor"), "a tenth of the parts"},
        {"Software", QStringLiteral("Product 4242"), "products 4242*"},
        {"Technician", QStringLiteral("Tech 39"), "one technician of 40"},
        {"Details", QStringLiteral("service"), "every job"},
        {"Details", QStringLiteral("nowhere"), "no job (whole log)"},
        {"Service Reference", QStringLiteral("150000"), "one key"},
        {"Service Date", date, "one day"},
        {"Repair Date", date, "one day"},
    };
    auto* field = window.findChild<QComboBox*>(QStringLiteral("cboSearch"));
    auto* text = window.findChild<QLineEdit*>(QStringLiteral("ebSearch"));
    auto* find = window.findChild<QToolButton*>(QStringLiteral("SpeedButton2"));
    auto* next = window.findChild<QToolButton*>(QStringLiteral("SpeedButton3"));

    std::printf("%-18s %-28s %10s %10s %10s  first hit\n", "field", "search", "median ms",
                "worst ms", "Next ms");
    bool allUnderGoal = true;
    for (const Search& s : searches) {
        QList<double> findTimes, nextTimes;
        for (int round = 0; round < rounds; ++round) {
            field->setCurrentIndex(field->findText(QString::fromLatin1(s.field)));
            text->setText(s.text);
            clock.restart();
            find->click();
            BenchSupport::settle(&window);
            findTimes << clock.nsecsElapsed() / 1e6;
            clock.restart();
            next->click();
            BenchSupport::settle(&window);
            nextTimes << clock.nsecsElapsed() / 1e6;
        }
        // Where the search led: the first hit's key, or none.
        find->click();
        const QString hit = window.qrySearch->isActive() && !window.qrySearch->isEmpty()
                                ? window.tblService->value(QStringLiteral("ID")).toString()
                                : QStringLiteral("none");
        const double worst = *std::max_element(findTimes.begin(), findTimes.end());
        allUnderGoal = allUnderGoal && BenchSupport::median(findTimes) < 50.0;
        std::printf("%-18s %-28s %10.1f %10.1f %10.1f  %s\n", s.field, s.what,
                    BenchSupport::median(findTimes), worst, BenchSupport::median(nextTimes),
                    qPrintable(hit));
    }
    std::printf("goal (median under 50 ms to the first hit shown): %s\n",
                allUnderGoal ? "met" : "missed");
    return 0;
}
