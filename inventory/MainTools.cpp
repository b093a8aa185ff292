// TfrmMain's tools: export, the other programs, repair, help, mail, About and Exit.
#include "Main.h"

#include "Data.h"
#include "DetailPanel.h"
#include "InventoryDatabase.h"
#include "MakeDB.h"
#include "TaggedValueList.h"
#include "VXCommon.h"
#include "VX_dlg_About.h"
#include "VX_dlg_Export2Excel.h"
#include "core/AppError.h"
#include "core/ProgramFolder.h"
#include "data/Dataset.h"
#include "db/DatabaseUsers.h"
#include "ui/ErrorGuard.h"
#include "ui/HelpService.h"
#include "ui/ProgramExit.h"
#include "ui/ShellService.h"

#include <QAction>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QUrl>

namespace {
const QString ExportQuestion = QStringLiteral(
    "The export function in Network Corvantis Lite uses OLE to export your inventory "
    "information to a Microsoft Excel 97 spreadsheet. To use this function, you must have "
    "Microsoft Excel 97 or later installed on your computer.\n\n"
    "Click OK if you wish to continue.");

const QString RepairRefused =
    QStringLiteral("Databases not repaired.\nThere are currently %1 other applications using the "
                   "Corvantis databases. To repair the databases please ensure that all other "
                   "applications are closed first.");

constexpr int ContentsHelpContext = 130;
} // namespace

void TfrmMain::ExitCorvantis()
{
    close();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    const QList<Dataset*>& datasets = m_data->datasets();
    const bool may = ProgramExit::mayClose(
        [&datasets] {
            for (Dataset* dataset : datasets)
                dataset->checkBrowseMode();
        },
        [&datasets] {
            for (Dataset* dataset : datasets)
                dataset->cancel();
        });
    if (!may) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    ProgramExit::end(*this);
}

void TfrmMain::ShowAbout()
{
    ShowAboutBox(this);
}

void TfrmMain::ExportToExcel()
{
    if (ShowMsg(ExportQuestion, true) != 2)
        RunExcelExport(this);
}

void TfrmMain::btnConfigureTemplatesClick()
{
    startProgram(QStringLiteral("Mossgrove"));
}

void TfrmMain::Brackenfold1Click()
{
    startProgram(QStringLiteral("Brackenfold"));
}

void TfrmMain::RunServiceLookup()
{
    startProgram(QStringLiteral("Fennickel"));
}

// The shell service starts only a fixed name from the program folder, with no shell and no
// search of PATH; when it cannot, nothing else would tell the user.
void TfrmMain::startProgram(const QString& program)
{
    if (!ShellService::instance().open(program))
        ShowMsg(QStringLiteral("%1 could not be started. It should be the program file \"%2\".")
                    .arg(program, ProgramFolder::path() + QLatin1Char('/') + program),
                false);
}

void TfrmMain::RepairDatabases1Click()
{
    const QString directory = GetNetworkDirectory();
    const int users = DatabaseUsers::count(directory);
    if (users > 1) {
        ShowMsg(RepairRefused.arg(users - 1), false);
        return;
    }
    const auto status = [this](const QString& text) {
        setStatusText(text);
        m_statusPanel->repaint(); // the check blocks the event loop; show the step now
    };
    try {
        status(QStringLiteral("Closing databases"));
        Q_EMIT repairClosingDatabases();
        m_data->DisableRefresh();
        for (Dataset* dataset : m_data->datasets())
            dataset->close();
        status(QStringLiteral("Repairing databases"));
        TaggedValueList arguments;
        arguments.boolean(false).longText(directory);
        MakeDB::CheckTables(arguments.first(), arguments.lastIndex());
    } catch (...) {
        // Left closed, every later page change would fail until a restart.
        ErrorGuard::runQuietly(QStringLiteral("Reopening the data after a failed repair"),
                               [this] { reopenData(); });
        throw;
    }
    status(QStringLiteral("Refreshing databases"));
    reopenData();
    status(QStringLiteral("Done"));
}

// Opening an open dataset does nothing, so this serves after a repair stopped half-way too.
void TfrmMain::reopenData()
{
    // A table the repair made anew is read from the file again, not from the empty stand-in.
    if (DatabaseConnection* connection = m_data->connection())
        InventoryDatabase::dropStandIns(*connection);
    for (Dataset* dataset : m_data->datasets())
        dataset->open();
    m_data->EnableRefresh();
}

QString TfrmMain::mailtoAddress(const QString& email)
{
    for (const QChar c : email) {
        if (c.category() == QChar::Other_Control)
            throw AppError(QStringLiteral("The e-mail address contains a control character, so "
                                          "no mail can be addressed to it."));
    }
    // Everything but the unreserved characters and '@' is encoded: '?', '&', '#', '%' and
    // blanks become part of the address instead of starting fields of their own.
    return QStringLiteral("mailto:") +
           QString::fromLatin1(QUrl::toPercentEncoding(email, QByteArrayLiteral("@")));
}

void TfrmMain::EmailVendor()
{
    QString email;
    if (const auto* details = findChild<DetailPanel*>(QStringLiteral("tabVendorDetails"))) {
        if (const auto* box =
                qobject_cast<const QLineEdit*>(details->editor(QStringLiteral("E-mail"))))
            email = box->text();
    }
    ShellService::instance().open(mailtoAddress(email));
}

void TfrmMain::Contents1Click()
{
    HelpService::instance().showContext(ContentsHelpContext);
}

// The button's caption and hint are the maker's web address.
void TfrmMain::dxBarButtonVantrelClick()
{
    ShellService::instance().open(QStringLiteral("https://") +
                                  command(QStringLiteral("dxBarButtonVantrel"))->toolTip());
}
