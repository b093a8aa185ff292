// Times Quillmoor's main window on a generated inventory (build/bench/corvantis_generate):
// from start-up (data module, main window, first paint) to the machines page shown, then each
// page change through the side bar, painted. The goal: both feel instant (well under 0.5 s).
//
//   QT_QPA_PLATFORM=offscreen build/bench/MainWindowBench <inventory directory> [rounds]

#include "BenchSupport.h"
#include "Main.h"
#include "QuillmoorStartup.h"
#include "ui/Application.h"

#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
const char* const PageNames[] = {"Machines", "Spare Parts", "Software", "Vendors", "Servicing"};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: MainWindowBench <inventory directory> [rounds]\n");
        return 2;
    }
    QTemporaryDir config;
    BenchSupport::useOwnSettings(config);
    Application app(argc, argv);
    const int rounds = BenchSupport::rounds(argc, argv, 5);
    BenchSupport::useInventory(QString::fromLocal8Bit(argv[1]));

    QElapsedTimer clock;
    clock.start();
    QuillmoorStartup startup;
    if (!startup.run())
        return 1;
    TfrmMain* window = startup.mainWindow();
    BenchSupport::settle(window);
    const double startMs = clock.nsecsElapsed() / 1e6;
    std::printf("start-up to machines page shown: %8.1f ms\n", startMs);

    QList<double> times[TfrmMain::PageCount];
    const int order[] = {TfrmMain::SpareParts, TfrmMain::Software, TfrmMain::Vendors,
                         TfrmMain::Servicing, TfrmMain::Machines};
    for (int round = 0; round < rounds; ++round) {
        for (int page : order) {
            clock.restart();
            window->dxSideBar1ItemClick(page);
            BenchSupport::settle(window);
            times[page] << clock.nsecsElapsed() / 1e6;
            if (window->pages()->currentIndex() != page)
                return 1;
        }
    }
    std::printf("page change to (median / worst of %d, ms):\n", rounds);
    for (int page = 0; page < TfrmMain::PageCount; ++page) {
        std::printf("  %-12s %8.1f %8.1f\n", PageNames[page], BenchSupport::median(times[page]),
                    *std::max_element(times[page].begin(), times[page].end()));
    }
    return 0;
}
