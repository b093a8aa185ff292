#include "VX_dlg_Export2Excel.h"

#include "Export.h"
#include "InventoryDatabase.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "sheet/SheetWriter.h"
#include "ui/ScreenPlacement.h"
#include "ui/ShellService.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace {

const QString FailureText = QStringLiteral(
    "Unknown Error Exporting to Excel. Please check Excel is installed and running correctly.");

// Milliseconds between two repaints of the window while a long sheet is written.
constexpr qint64 RepaintIntervalMs = 100;
// The longest the export waits for its window to be shown before it reads.
constexpr int ExposeWaitMs = 1000;

// A read transaction: every table read inside it sees the database as it was at the first read,
// whatever other programs commit meanwhile. A server needs it asked for (its default gives each
// statement a snapshot of its own); SQLite's deferred transaction keeps its first read's.
class ReadTransaction
{
public:
    explicit ReadTransaction(DatabaseConnection& db) : m_db(db)
    {
        const QString what = QStringLiteral("Starting to read the inventory for the export");
        if (m_db.onServer()) {
            m_db.execute(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), {},
                         what);
            m_open = true;
            return;
        }
        m_open = m_db.database().transaction();
        if (!m_open)
            throw AppError(
                QStringLiteral("%1 failed: %2").arg(what, m_db.database().lastError().text()));
    }
    ~ReadTransaction()
    {
        if (!m_open)
            return;
        // Nothing was written; this only ends the snapshot.
        if (!m_db.onServer()) {
            m_db.database().rollback();
            return;
        }
        try {
            m_db.execute(QStringLiteral("COMMIT"), {}, QStringLiteral("Ending the export's read"));
        } catch (const AppError& error) {
            qWarning("%s", qUtf8Printable(error.message()));
        }
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

private:
    DatabaseConnection& m_db;
    bool m_open = false;
};

QString workbookName()
{
    return QStringLiteral("Corvantis Inventory %1.xlsx")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
}

// A new folder that only this user can enter (mkdtemp, mode 0700) under the temporary directory,
// removed with everything in it unless kept; null when none can be made.
std::unique_ptr<QTemporaryDir> makePrivateFolder()
{
    // Empty when the directory TMPDIR names is missing: never fall back to the root folder.
    const QString root = QDir::tempPath();
    if (root.isEmpty())
        return nullptr;
    auto folder =
        std::make_unique<QTemporaryDir>(root + QStringLiteral("/Corvantis Export-XXXXXX"));
    if (!folder->isValid())
        return nullptr;
    return folder;
}

// Cells named in the notice of cut texts; beyond them the notice gives their number.
constexpr qsizetype NamedCutCells = 20;

QString cutCellsNotice(const QStringList& cells)
{
    const QLocale english(QLocale::English);
    QString text = QStringLiteral("These cells held more than %1 characters, the most a "
                                  "spreadsheet cell takes, and were cut there:")
                       .arg(english.toString(SheetWriter::MaxTextLength));
    for (const QString& cell : cells.mid(0, NamedCutCells))
        text += QLatin1Char('\n') + cell;
    if (cells.size() > NamedCutCells)
        text +=
            QStringLiteral("\nand %1 more.").arg(english.toString(cells.size() - NamedCutCells));
    return text;
}

} // namespace

TfrmExport::TfrmExport(QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)
{
    setObjectName(QStringLiteral("frmExport"));
    setWindowTitle(QStringLiteral("Exporting data to excel"));
    m_status = new QPlainTextEdit(this);
    m_status->setObjectName(QStringLiteral("memStatus"));
    m_status->setReadOnly(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    setFixedSize(420, 240);
    ScreenPlacement::centre(*this);

    m_db = InventoryDatabase::open(GetNetworkDirectory());
    show();
}

TfrmExport::~TfrmExport() = default;

bool TfrmExport::ExportAll()
{
    m_running = true;
    show();
    const std::unique_ptr<QTemporaryDir> folder = makePrivateFolder();
    TQuorbyExport exporter(
        folder ? folder->filePath(workbookName()) : QString(),
        [this](const QString& line) { addStatus(line); }, [this] { keepAlive(); });
    const auto finish = [this](bool result) {
        m_running = false;
        close();
        return result;
    };
    try {
        // The check reads every row of the exported tables, for seconds on a large inventory:
        // draw the window first, or it shows what lay beneath it until the first status line.
        drawNow();
        RequireExportTables(*m_db); // before the workbook, so a refusal leaves nothing behind
        addStatus(QStringLiteral("Creating Excel Workbook"));
        exporter.OpenWorkbook(); // without a folder there is no path, and this fails
        ReadTransaction snapshot(*m_db);
        for (const ExportSheet& sheet : ExportSheets()) {
            addStatus(QStringLiteral("Adding %1 to worksheet").arg(sheet.sheetName));
            exporter.AddWorksheet(sheet.sheetName);
            exporter.ExportTable(*m_db, sheet);
        }
        exporter.CloseWorkbook();
    } catch (...) {
        finish(false);
        throw;
    }
    if (!exporter.success())
        return finish(false);
    m_cutCells = exporter.cutCells();

    folder->setAutoRemove(false); // the file now belongs to the user's spreadsheet program
    const QString url = QUrl::fromLocalFile(exporter.filePath()).toString(QUrl::FullyEncoded);
    if (!ShellService::instance().open(url))
        ShowMsg(QStringLiteral("No program could open the exported workbook. It is saved as:\n%1")
                    .arg(QDir::toNativeSeparators(exporter.filePath())),
                false);
    return finish(true);
}

void TfrmExport::closeEvent(QCloseEvent* event)
{
    if (m_running)
        event->ignore(); // the export ends the window itself
    else
        QWidget::closeEvent(event);
}

void TfrmExport::addStatus(const QString& line)
{
    m_status->appendPlainText(line);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmExport::drawNow()
{
    // The window system maps a new window in its own time; the timer bounds the wait when it
    // never does (a minimised owner, a window system that shows nothing).
    QTimer wake;
    wake.start(ExposeWaitMs);
    const QDeadlineTimer deadline(ExposeWaitMs);
    while (!(windowHandle() && windowHandle()->isExposed()) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents |
                                        QEventLoop::ExcludeUserInputEvents);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_sinceRepaint.start();
}

void TfrmExport::keepAlive()
{
    if (!m_sinceRepaint.isValid() || m_sinceRepaint.elapsed() >= RepaintIntervalMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceRepaint.start();
    }
}

void RunExcelExport(QWidget* mainWindow)
{
    const auto form = std::make_unique<TfrmExport>(mainWindow);
    if (!form->ExportAll())
        ShowMsg(FailureText, false);
    else if (!form->cutCells().isEmpty())
        ShowMsg(cutCellsNotice(form->cutCells()), false);
}
