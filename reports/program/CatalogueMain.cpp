/*
 * Builds the report catalogue window and runs the About box. The constructor makes the commands,
 * the tree of ReportCatalogue groups and reports, and the description panel. A click in the tree
 * calls treeReportsChange, which shows ReportCatalogue::description of the clicked title. Show
 * Report or a double-click calls PreviewReport, which runs the entry ReportCatalogue::find returns
 * for that title. Tree items carry only their titles, so every lookup goes by the text shown, and
 * commands are found again by objectName through command().
 */
#include "CatalogueMain.h"

#include "InventoryDatabase.h"
#include "ReportCatalogue.h"
#include "VX3_Constants.h"
#include "VXCommon.h"
#include "VX_dlg_About.h"
#include "ui/AccessibleName.h"
#include "ui/DatabaseLabel.h"
#include "ui/ErrorGuard.h"
#include "ui/HelpService.h"
#include "ui/ProgramExit.h"
#include "ui/ScreenPlacement.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString Caption = QStringLiteral("Dunmarrow Lite");

// One command: its objectName, its caption (the & marks the mnemonic letter) and the member to
// run; a null handler leaves the wiring to the lines after the loop.
struct CommandDef
{
    const char* name;
    const char* caption;
    void (Brackenfold::TfrmMain::*handler)();
};
} // namespace

namespace Brackenfold {

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(Caption);
    createCommands();

    auto* splitter = new QSplitter(this);
    createTree();
    splitter->addWidget(m_tree);
    splitter->addWidget(createDescription());
    // The first pane is the tree and the second the description panel; stretch factor 1 on the
    // second gives it all extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    // The reports open the database each time they run; this is the one they will read.
    DatabaseLabel::add(*this, InventoryDatabase::description(GetNetworkDirectory()));
    // The two pane widths, 290 and 430, add up to this 720 width.
    resize(720, 440);
    splitter->setSizes({290, 430}); // every title shows whole
    ScreenPlacement::centre(*this);
}

void TfrmMain::createCommands()
{
    // Only Show Report runs a member function; the other three have no handler here and are
    // connected by name below.
    const CommandDef commands[] = {
        {"dxBarButtonShowReport", "Show &Report", &TfrmMain::PreviewReport},
        {"dxBarButtonClose", "Close", nullptr},
        {"dxBarButtonContents", "Contents", nullptr},
        {"dxBarButtonAbout", "About", nullptr},
    };
    for (const CommandDef& def : commands) {
        // Each action is a direct child of the window, which is what command() searches, so the
        // lookups by name below find them.
        auto* action = new QAction(QString::fromLatin1(def.caption), this);
        action->setObjectName(QString::fromLatin1(def.name));
        // def is captured by value, since the array is gone once createCommands returns.
        if (def.handler)
            connect(action, &QAction::triggered, this,
                    guarded([this, def] { (this->*def.handler)(); }));
    }
    connect(command(QStringLiteral("dxBarButtonClose")), &QAction::triggered, this,
            guarded([this] { close(); }));
    connect(command(QStringLiteral("dxBarButtonContents")), &QAction::triggered, this,
            guarded([] { HelpService::instance().showContext(ContentsHelpContext); }));
    connect(command(QStringLiteral("dxBarButtonAbout")), &QAction::triggered, this,
            guarded([this] { Brackenfold::ShowAboutBox(this); }));

    // Menu and toolbar hold the same QAction objects, so each triggered connection serves both
    // places.
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(command(QStringLiteral("dxBarButtonShowReport")));
    file->addSeparator();
    file->addAction(command(QStringLiteral("dxBarButtonClose")));
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(command(QStringLiteral("dxBarButtonContents")));
    help->addSeparator();
    help->addAction(command(QStringLiteral("dxBarButtonAbout")));

    QToolBar* bar = addToolBar(QStringLiteral("Standard"));
    bar->setObjectName(QStringLiteral("Standard"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addAction(command(QStringLiteral("dxBarButtonShowReport")));
    // The bars are not for the user to rearrange or hide.
    setContextMenuPolicy(Qt::NoContextMenu);
}

QAction* TfrmMain::command(const QString& name) const
{
    // Searches only the window's direct children; an action parented anywhere else is not found
    // and null comes back.
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

void TfrmMain::createTree()
{
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("treeReports"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    // Read-only with single selection, so selectedItems() holds at most one item, which
    // treeReportsChange and PreviewReport take with first().
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    // No label stands beside the list; screen readers call it by what it holds.
    AccessibleName::set(m_tree, QStringLiteral("Reports"));
    // Groups become top-level items and their reports children, each holding only its title; no
    // other key is stored.
    for (const ReportCatalogue::Group& group : ReportCatalogue::groups()) {
        auto* node = new QTreeWidgetItem(m_tree, {group.title});
        for (const ReportCatalogue::Report& report : group.reports) {
            new QTreeWidgetItem(node, {report.title});
        }
    }
    // Only a click shows a description; moving with the keys leaves it as it is.
    connect(m_tree, &QTreeWidget::itemClicked, this, guarded([this] { treeReportsChange(); }));
    // A click beside the nodes reports no item, yet drops the selection: the description goes
    // too, so Show Report never runs anything other than what the window shows.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (m_tree->selectedItems().isEmpty())
            m_description->clear();
    });
    // A double-click runs the report like Show Report; for a group item PreviewReport finds
    // nothing unless a report bears the same title.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, guarded([this] { PreviewReport(); }));
}

// Returns the heading and the read-only text box as one panel, which the constructor places as the
// splitter's second pane.
QWidget* TfrmMain::createDescription()
{
    auto* panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    auto* heading = new QLabel(QStringLiteral("Report Description"), panel);
    heading->setObjectName(QStringLiteral("labReportDescription"));
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    m_description = new QPlainTextEdit(panel);
    m_description->setObjectName(QStringLiteral("memReportDescription"));
    m_description->setReadOnly(true);
    // The heading names the box for screen readers.
    heading->setBuddy(m_description);
    layout->addWidget(heading);
    layout->addWidget(m_description);
    return panel;
}

void TfrmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The items exist from construction; expanding them on every show keeps all groups open
    // whenever the window appears.
    m_tree->expandAll();
}

void TfrmMain::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    ProgramExit::end(*this);
}

void TfrmMain::treeReportsChange()
{
    // Cleared first, so a group or an unknown title leaves the box empty, description() then
    // returning an empty string.
    m_description->clear();
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    m_description->setPlainText(ReportCatalogue::description(selected.first()->text(0)));
}

void TfrmMain::PreviewReport()
{
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    if (selected.isEmpty())
        return;
    // Found by the item's text; a group title or an unlisted one gives null, and an AppError from
    // the entry passes on to the guard around the handler.
    const ReportCatalogue::Report* report = ReportCatalogue::find(selected.first()->text(0));
    if (report && report->entry)
        report->entry();
}

int ShowAboutBox(QWidget* parent)
{
    // The box frees itself when closed; the pointer tells whether it still exists.
    QPointer<TfrmAbout> box = new TfrmAbout(VX3::BrackenfoldProductTitle, parent);
    // If the box deletes itself during exec(), the QPointer turns null and the delete below acts
    // on a null pointer, which does nothing.
    const int result = box->exec();
    delete box.data();
    return result;
}

} // namespace Brackenfold
