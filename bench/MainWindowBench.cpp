// Times Quillmoor's main window on a generated inventory (build/bench/corvantis_generate):
// from start-up (data module, main window, first paint) to the machines page shown, then each
// page change through the side bar, painted. The goal: both feel instant (well under 0.5 s).
//
//   QT_QPA_PLATFORM=offscreen build/bench/MainWindowBench <inventory directory> [rounds]

#include "Main.h"
#include "QuillmoorStartup.h"
#include "settings/SettingsStore.h"
#include "ui/Application.h"

#include <QElapsedTimer>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace {
const char* const PageNames[] = {"Machines", "Spare Parts", "Software", "Vendors", "Servicing"};

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

// Runs the events the change queued (layout, paint) so the page is on screen.
void settle(QWidget* window)
{
    QCoreApplication::processEvents();
    window->repaint();
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: MainWindowBench <inventory directory> [rounds]\n");
        return 2;
    }
    // Settings of our own, so the bench neither reads nor writes the user's.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    Application app(argc, argv);
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    {
        SettingsStore settings;
        settings.writeString(QStringLiteral("Network Directory"), QString::fromLocal8Bit(argv[1]));
        settings.sync();
    }

    QElapsedTimer clock;
    clock.start();
    QuillmoorStartup startup;
    if (!startup.run())
        return 1;
    TfrmMain* window = startup.mainWindow();
    settle(window);
    const double startMs = clock.nsecsElapsed() / 1e6;
    std::printf("start-up to machines page shown: %8.1f ms\n", startMs);

    QList<double> times[TfrmMain::PageCount];
    const int order[] = {TfrmMain::SpareParts, TfrmMain::Software, TfrmMain::Vendors,
                         TfrmMain::Servicing, TfrmMain::Machines};
    for (int round = 0; round < rounds; ++round) {
        for (int page : order) {
            clock.restart();
            window->dxSideBar1ItemClick(page);
            settle(window);
            times[page] << clock.nsecsElapsed() / 1e6;
            if (window->pages()->currentIndex() != page)
                return 1;
        }
    }
    std::printf("page change to (median / worst of %d, ms):\n", rounds);
    for (int page = 0; page < TfrmMain::PageCount; ++page) {
        std::printf("  %-12s %8.1f %8.1f\n", PageNames[page], median(times[page]),
                    *std::max_element(times[page].begin(), times[page].end()));
    }
    return 0;
}
