// Runs one of Brackenfold's report entries on a database directory, for trying the dialogs and
// the preview by hand before the catalogue window exists:
//
//   build/tests/corvantis_reports_tryout <database directory> machine|part|product|vendor|
//                                        summary|detailed|servicing
//
// It writes the directory into the settings as "Network Directory" (point XDG_CONFIG_HOME at a
// folder of its own to leave the user's settings alone).
#include "HistoryOptionsDialog.h"
#include "ServiceActivityDialog.h"
#include "VX_Rep_CurrentServicingDialog.h"
#include "settings/SettingsStore.h"
#include "ui/Application.h"

#include <QDir>
#include <QHash>
#include <cstdio>

int main(int argc, char** argv)
{
    Application app(argc, argv);
    Application::setTitle(QStringLiteral("Corvantis Brackenfold"));
    const QHash<QString, void (*)()> entries = {
        {"machine", &ShowComputerHistoryDialog},
        {"part", &ShowPartHistoryDialog},
        {"product", &ShowProductHistoryDialog},
        {"vendor", &ShowVendorHistoryDialog},
        {"summary", &ShowServiceActivitySummaryDialog},
        {"detailed", &ShowServiceActivityDetailsDialog},
        {"servicing", &ShowCurrentServicingDialog},
    };
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3 || !entries.contains(arguments.at(2))) {
        std::fprintf(stderr, "usage: corvantis_reports_tryout <database directory> <entry>\n");
        return 2;
    }
    SettingsStore settings;
    settings.writeString(QStringLiteral("Network Directory"),
                         QDir(arguments.at(1)).absolutePath() + QLatin1Char('/'));
    settings.sync();
    entries.value(arguments.at(2))();
    return 0;
}
