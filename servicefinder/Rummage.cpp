/*
 * A browser of the service log that only shows, never edits. tblService carries lookup names from
 * four other tables and is shown in data controls wrapped so they never edit. Two navigators step
 * through it, and a search box runs qrySearch, whose hits are then located in tblService.
 * Construction defines the datasets, builds the toolbar and panels, and binds the controls;
 * FormCreate then opens the connection and the datasets, and a failure there closes everything and
 * rethrows. Edit and delete act on the shown job through other modules and refresh tblService
 * afterwards.
 */
#include "Rummage.h"

#include "InventoryDatabase.h"
#include "MainArtwork.h"
#include "RecordLibraries.h"
#include "ServiceSearch.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "VX_dlg_EditService.h"
#include "core/AppError.h"
#include "data/DataSource.h"
#include "data/DatasetNavigator.h"
#include "data/EditorAdapter.h"
#include "data/FieldLink.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/DatabaseUsers.h"
#include "ui/DatabaseLabel.h"
#include "ui/DateBox.h"
#include "ui/ErrorGuard.h"
#include "ui/HelpService.h"
#include "ui/MessageService.h"
#include "ui/ProgramExit.h"
#include "ui/ScreenPlacement.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString AskForSearch = QStringLiteral(
    "You must select a field and enter the text to search for before Corvantis can locate "
    "appropriate records.");
const QString NoMatch = QStringLiteral("No matching records were found");
const QString NoMoreMatches = QStringLiteral("No more matching records were found");
const QString SelectToDelete = QStringLiteral("You must select a service log to delete first.");
const QString ConfirmDelete = QStringLiteral(
    "This operation cannot be undone. Are you sure you want to delete this service log?");
// %1 takes the job's ID.
const QString HitGone =
    QStringLiteral("Service log %1 no longer exists: another user may have deleted it.");

constexpr int HelpContext = 45;

// Names the dataset and points it at the inventory table tableName; it stays closed until
// FormCreate gives it a connection and opens it.
TableDataset* table(QObject* owner, const char* name, const char* tableName)
{
    auto* dataset = new TableDataset(owner);
    dataset->setObjectName(QString::fromLatin1(name));
    dataset->setTable(InventoryTable(QString::fromLatin1(tableName)));
    return dataset;
}

// Shows a field's value and nothing more: the window's controls never start an edit, whatever
// the dataset allows.
class ShownValue : public EditorAdapter
{
public:
    // Passes values both ways but swallows the read-only, length and user-change calls, so
    // FieldLink can neither make the control editable nor hear it change the record.
    explicit ShownValue(std::unique_ptr<EditorAdapter> inner) : m_inner(std::move(inner)) {}
    QWidget* widget() const override { return m_inner->widget(); }
    QVariant value() const override { return m_inner->value(); }
    void setValue(const QVariant& value) override { m_inner->setValue(value); }
    void setReadOnly(bool) override {}
    void setMaxLength(int) override {}
    void onUserChange(QObject*, std::function<void()>) override {}

private:
    std::unique_ptr<EditorAdapter> m_inner;
};

enum class ControlKind
{
    Line,
    Date,
    Check,
    Memo
};

// The data controls, top to bottom, and the fields they show.
struct DataControl
{
    const char* name;
    const char* caption;
    const char* field;
    ControlKind kind;
};

// Order matters. bindControls links m_dataControls[i + 1] to DataControls[i].field, with the
// reference box as entry 0. createRecordPanel places chkDone and the ebRepairDate after it on one
// row.
constexpr DataControl DataControls[] = {
    {"ebComputer", "Computer/Peripheral:", "Computer", ControlKind::Line},
    {"ebComponent", "Component:", "Component", ControlKind::Line},
    {"ebSoftware", "Software", "Software", ControlKind::Line},
    {"ebServiceDate", "Service Date", "Service Date", ControlKind::Date},
    {"ebServiceVendor", "Service Vendor", "Vendor", ControlKind::Line},
    {"ebTechnician", "Technician", "Technician", ControlKind::Line},
    {"chkDone", "Completed", "Done", ControlKind::Check},
    {"ebRepairDate", "Repair Date", "Repair Date", ControlKind::Date},
    {"memDetails", "Details", "Details", ControlKind::Memo},
};

// Builds one read-only widget per kind. Only the check box carries its caption; createRecordPanel
// labels the others. The check box takes no focus, and the rest take focus only on a click, so Tab
// skips them all.
QWidget* makeControl(const DataControl& c)
{
    QWidget* control = nullptr;
    switch (c.kind) {
    case ControlKind::Line: {
        auto* edit = new QLineEdit;
        edit->setReadOnly(true);
        control = edit;
        break;
    }
    case ControlKind::Date: {
        auto* box = new DateBox;
        box->setReadOnly(true);
        // A date is only shown here: no calendar to pick another from.
        if (auto* calendar = box->findChild<QAction*>(QStringLiteral("actCalendar")))
            calendar->setVisible(false);
        control = box;
        break;
    }
    case ControlKind::Check: {
        control = new QCheckBox(QString::fromLatin1(c.caption));
        break;
    }
    case ControlKind::Memo: {
        auto* memo = new QPlainTextEdit;
        memo->setReadOnly(true);
        control = memo;
        break;
    }
    }
    control->setObjectName(QString::fromLatin1(c.name));
    control->setFocusPolicy(c.kind == ControlKind::Check ? Qt::NoFocus : Qt::ClickFocus);
    return control;
}

struct NavigatorButton
{
    DatasetNavigator::Command command;
    const char* name; // the toolbar's action
    const char* picture;
};

// The same five commands feed the toolbar and the bottom navigator, each through its own
// DatasetNavigator; the action names are given only on the toolbar.
constexpr NavigatorButton NavigatorButtons[] = {
    {DatasetNavigator::Command::First, "dxBarDBNavFirst", "first"},
    {DatasetNavigator::Command::Prior, "dxBarDBNavPrior", "prior"},
    {DatasetNavigator::Command::Next, "dxBarDBNavNext", "next"},
    {DatasetNavigator::Command::Last, "dxBarDBNavLast", "last"},
    {DatasetNavigator::Command::Refresh, "dxBarDBNavRefresh", "refresh"},
};

QLabel* makeLabel(const char* caption, const QString& name)
{
    auto* label = new QLabel(QString::fromLatin1(caption));
    label->setObjectName(name);
    return label;
}

} // namespace

// The datasets are made in the initialiser list, before the body builds controls that link to
// them. srcService wraps tblService, and both navigators take their dataset from it.
TfrmRummage::TfrmRummage(QWidget* parent)
    : QMainWindow(parent), tblService(table(this, "tblService", "Service.DB")),
      tblComputers(table(this, "tblComputers", "Computers.DB")),
      tblComponent(table(this, "tblComponent", "Components.DB")),
      tblSoftware(table(this, "tblSoftware", "SoftwareProducts.DB")),
      tblVendor(table(this, "tblVendor", "Vendors.DB")),
      srcService(new DataSource(tblService, this)), qrySearch(new QueryDataset(this))
{
    setObjectName(QStringLiteral("frmRummage"));
    setWindowTitle(QStringLiteral("Rummage Service Records"));
    defineDatasets();
    createToolBar();

    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(4);
    layout->addWidget(createRecordPanel(), 1);
    layout->addWidget(createSearchBox());
    setCentralWidget(central);
    setMinimumSize(500, 400);
    resize(500, 400);
    HelpService::setContext(this, HelpContext);
    HelpService::installF1(this);
    bindControls();

    // A constructor that throws gets no destructor call, so closeData here releases whatever
    // FormCreate opened before the exception leaves.
    try {
        FormCreate();
    } catch (...) {
        closeData();
        throw;
    }
    // Reached only after a successful open, so m_connection is set.
    DatabaseLabel::add(*this, m_connection->description());
}

TfrmRummage::~TfrmRummage()
{
    closeData();
}

// Adds four lookup fields to tblService, each showing a field of another table for the job's key.
// For example, Computer shows the Name of the tblComputers row whose ID equals the job's
// ComputerID. These are the Computer, Component, Software and Vendor fields the data controls
// show.
void TfrmRummage::defineDatasets()
{
    srcService->setObjectName(QStringLiteral("srcService"));
    qrySearch->setObjectName(QStringLiteral("qrySearch"));
    qrySearch->setTable(InventoryTable(QStringLiteral("Service")), false);
    struct Lookup
    {
        const char* name;
        const char* keyField;
        TableDataset* source;
        const char* sourceKey;
        const char* result;
    };
    const Lookup lookups[] = {
        {"Computer", "ComputerID", tblComputers, "ID", "Name"},
        {"Component", "ItemID", tblComponent, "ID", "Description"},
        {"Software", "SoftwareID", tblSoftware, "ProductID", "ProductName"},
        {"Vendor", "VendorID", tblVendor, "ID", "Organisation"},
    };
    for (const Lookup& l : lookups) {
        tblService->addLookupField({QString::fromLatin1(l.name), QString::fromLatin1(l.keyField),
                                    l.source, QString::fromLatin1(l.sourceKey),
                                    QString::fromLatin1(l.result), 0});
    }
}

// The tooltip repeats the caption. The handler is wrapped in guarded, as the dialog's buttons are,
// so an exception it throws is caught there.
QAction* TfrmRummage::addCommand(const char* name, const char* caption, const char* picture,
                                 void (TfrmRummage::*handler)())
{
    auto* action = new QAction(QString::fromLatin1(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(action->text());
    action->setIcon(MainArtwork::toolPicture(QString::fromLatin1(picture)));
    connect(action, &QAction::triggered, this, guarded([this, handler] { (this->*handler)(); }));
    return action;
}

void TfrmRummage::createToolBar()
{
    QToolBar* bar = addToolBar(QStringLiteral("Main Toolbar"));
    bar->setObjectName(QStringLiteral("MainToolbar"));
    bar->setMovable(false);
    bar->addAction(addCommand("dxBarButtonEdit", "Open Service Log for Editing",
                              "x-office-document", &TfrmRummage::EditServiceRecord));
    bar->addSeparator();
    bar->addAction(addCommand("dxBarButtonDelete", "Delete Service Log", "edit-delete",
                              &TfrmRummage::DeleteServiceRecord));
    bar->addSeparator();

    m_navigator = new DatasetNavigator(this);
    for (const NavigatorButton& b : NavigatorButtons) {
        QAction* action = m_navigator->action(b.command);
        action->setObjectName(QString::fromLatin1(b.name));
        action->setIcon(MainArtwork::navigatorPicture(QString::fromLatin1(b.picture)));
        bar->addAction(action);
    }
    // Set after the actions are added: the navigator steps srcService's dataset, the one the data
    // controls show.
    m_navigator->setDataset(srcService->dataset());
}

// The second navigator, at the bottom right: the same commands as buttons of their own.
QWidget* TfrmRummage::createBottomNavigator()
{
    m_bottomNavigator = new DatasetNavigator(this);
    auto* bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("DBNavigator1"));
    auto* layout = new QHBoxLayout(bottom);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Unlike the toolbar's actions, these keep no object names. Each button takes no focus, so
    // stepping does not move focus away from a control.
    for (const NavigatorButton& b : NavigatorButtons) {
        QAction* action = m_bottomNavigator->action(b.command);
        action->setIcon(MainArtwork::navigatorPicture(QString::fromLatin1(b.picture)));
        auto* button = new QToolButton;
        button->setDefaultAction(action);
        button->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(button);
    }
    m_bottomNavigator->setDataset(srcService->dataset());
    return bottom;
}

QWidget* TfrmRummage::createRecordPanel()
{
    auto* panel = new QWidget;
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2); // leaves the details memo a few lines at the least size

    // Shows the job's ID, bound in bindControls as m_dataControls' first entry, ahead of every
    // DataControls entry.
    auto* reference = new QLineEdit;
    reference->setObjectName(QStringLiteral("labReference"));
    reference->setReadOnly(true);
    reference->setFrame(false);
    reference->setAlignment(Qt::AlignRight);
    reference->setFocusPolicy(Qt::ClickFocus);
    reference->setMaximumWidth(120);
    auto* referenceRow = new QHBoxLayout;
    referenceRow->addStretch(1);
    QLabel* referenceLabel = makeLabel("Service Reference", QStringLiteral("lblReference"));
    // A label names its box for screen readers only as the box's buddy.
    referenceLabel->setBuddy(reference);
    referenceRow->addWidget(referenceLabel);
    referenceRow->addWidget(reference);
    grid->addLayout(referenceRow, 0, 0, 1, 4);
    m_dataControls << reference;

    // Row 0 holds the reference, and each later control takes its own row, with one exception.
    // chkDone goes in column 1 without advancing row, so the repair date's label and box land in
    // columns 2 and 3 of that same row.
    int row = 1;
    for (const DataControl& c : DataControls) {
        QWidget* control = makeControl(c);
        m_dataControls << control;
        const QString name = QString::fromLatin1(c.name);
        if (c.kind == ControlKind::Check) {
            m_chkDone = static_cast<QCheckBox*>(control);
            grid->addWidget(control, row, 1);
            continue; // the repair date follows on the same line
        }
        // Labels are named lbl plus the control name, for example lblebComputer. The repair date's
        // label is labRepairDate instead, and UpdateCompletedControls hides it with its box.
        QLabel* label = makeLabel(c.caption, name == QLatin1String("ebRepairDate")
                                                 ? QStringLiteral("labRepairDate")
                                                 : QStringLiteral("lbl") + name);
        label->setBuddy(control);
        if (name == QLatin1String("ebRepairDate")) {
            m_ebRepairDate = static_cast<DateBox*>(control);
            m_labRepairDate = label;
            grid->addWidget(label, row, 2, Qt::AlignRight);
            grid->addWidget(control, row++, 3);
            continue;
        }
        if (c.kind == ControlKind::Memo) {
            grid->addWidget(label, row, 0, Qt::AlignTop);
            grid->addWidget(control, row++, 1, 1, 3);
            continue;
        }
        grid->addWidget(label, row, 0);
        // Date boxes fill column 1 alone; line edits span columns 1 to 3.
        grid->addWidget(control, row++, 1, 1, c.kind == ControlKind::Date ? 1 : 3);
    }
    // row - 1 is the memo's row, the one that grows with the window. Traced: ebComputer takes row
    // 1, each line or date control adds one, chkDone and ebRepairDate share row 7, and the memo
    // takes row 8. So row ends at 9, where the navigator goes.
    grid->setRowStretch(row - 1, 1);
    grid->addWidget(createBottomNavigator(), row, 0, 1, 4, Qt::AlignRight);
    // Columns 1 and 3 hold the controls and share the extra width; 0 and 2 hold labels.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return panel;
}

QWidget* TfrmRummage::createSearchBox()
{
    auto* box = new QGroupBox(QStringLiteral("Search"));
    box->setObjectName(QStringLiteral("grpSearch"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(6, 2, 6, 4);
    m_cboSearch = new QComboBox;
    m_cboSearch->setObjectName(QStringLiteral("cboSearch"));
    m_cboSearch->addItems(ServiceSearch::fields());
    m_cboSearch->setMaxVisibleItems(7);
    // No field is chosen at first, so Find asks for one until the user picks. The chosen text is
    // handed back to ServiceSearch::statementFor.
    m_cboSearch->setCurrentIndex(-1);
    m_ebSearch = new QLineEdit;
    m_ebSearch->setObjectName(QStringLiteral("ebSearch"));
    auto* find = new QToolButton;
    find->setObjectName(QStringLiteral("SpeedButton2"));
    find->setText(QStringLiteral("Find"));
    auto* next = new QToolButton;
    next->setObjectName(QStringLiteral("SpeedButton3"));
    next->setText(QStringLiteral("Next"));
    connect(find, &QToolButton::clicked, this, guarded([this] { btnFindClick(); }));
    connect(next, &QToolButton::clicked, this, guarded([this] { btnFindNextClick(); }));
    layout->addWidget(makeLabel("Field", QStringLiteral("lblSearchField")));
    layout->addWidget(m_cboSearch, 1);
    layout->addWidget(makeLabel("For", QStringLiteral("lblSearchText")));
    layout->addWidget(m_ebSearch, 2);
    layout->addWidget(find);
    layout->addWidget(next);
    return box;
}

void TfrmRummage::bindControls()
{
    // Pairs controls with fields by position, in the order createRecordPanel appended the
    // controls: entry 0, the reference box, goes with ID, and entry i + 1 with
    // DataControls[i].field.
    QList<QPair<QWidget*, QString>> links = {{m_dataControls.first(), QStringLiteral("ID")}};
    for (int i = 0; i < int(std::size(DataControls)); ++i)
        links.append({m_dataControls.at(i + 1), QString::fromLatin1(DataControls[i].field)});
    for (const auto& [control, field] : links) {
        // ShownValue wraps each control's adapter, so the control only shows tblService's field.
        new FieldLink(std::make_unique<ShownValue>(EditorAdapter::forWidget(control)), tblService,
                      field);
        // Every control but the check box gets the window as its event filter, so a double click
        // on it opens the shown job for editing.
        if (control == m_chkDone)
            continue;
        // A memo's clicks reach its viewport, not the memo.
        auto* memo = qobject_cast<QPlainTextEdit*>(control);
        (memo ? memo->viewport() : control)->installEventFilter(this);
    }
    // toggled also fires when the link ticks the box for a new record, so the repair date shows or
    // hides as the record changes.
    connect(m_chkDone, &QCheckBox::toggled, this, &TfrmRummage::UpdateCompletedControls);
    // The box shows the stored flag: a click puts it back.
    connect(m_chkDone, &QCheckBox::clicked, this,
            [this] { m_chkDone->setChecked(tblService->value(QStringLiteral("Done")).toBool()); });
    connect(m_ebRepairDate, &QLineEdit::textChanged, this, &TfrmRummage::ebRepairDateChange);
}

bool TfrmRummage::eventFilter(QObject* watched, QEvent* event)
{
    // The double click is consumed, so the control does not act on it too. The edit runs through
    // ErrorGuard::run, so an exception does not leave the event filter.
    if (event->type() == QEvent::MouseButtonDblClick) {
        ErrorGuard::run([this] { EditServiceRecord(); });
        return true;
    }
    if (event->type() == QEvent::KeyPress && qobject_cast<DateBox*>(watched)) {
        // The date boxes' calendar keys: these boxes only show their date.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F4 ||
            (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier)))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TfrmRummage::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Centres only on shows the program asks for, not on those the window system sends, such as a
    // restore from minimised.
    if (!event->spontaneous()) {
        ScreenPlacement::centre(*this);
    }
    // The check box may have been set by its link before the window showed, so the repair date's
    // visibility is brought in line here.
    UpdateCompletedControls();
}

void TfrmRummage::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    ProgramExit::end(*this);
}

void TfrmRummage::FormCreate()
{
    const QString directory = GetNetworkDirectory();
    // Closing first means a repeated call reopens on a fresh connection, with no dataset left on
    // the old one.
    closeData();
    m_connection = InventoryDatabase::open(directory);
    m_users = std::make_unique<DatabaseUsers>(directory, QStringLiteral("Fennickel"));
    // The lookup sources first, so the first job shows its names at once.
    for (TableDataset* dataset : {tblComputers, tblComponent, tblSoftware, tblVendor, tblService}) {
        dataset->setConnection(m_connection.get());
        dataset->open();
    }
    // qrySearch gets the connection but stays closed until Find gives it SQL.
    qrySearch->setConnection(m_connection.get());
}

void TfrmRummage::closeData()
{
    // The datasets hold statements of the connection, which goes after them; the registry
    // entry goes last, once the database is closed.
    for (Dataset* dataset : std::initializer_list<Dataset*>{qrySearch, tblService, tblComputers,
                                                            tblComponent, tblSoftware, tblVendor}) {
        // Each close runs through ErrorGuard::runQuietly, so one that fails does not stop the
        // rest. A dataset is detached from the connection only once it is no longer active.
        dataset->cancel();
        ErrorGuard::runQuietly(QStringLiteral("Closing %1").arg(dataset->objectName()),
                               [dataset] { dataset->close(); });
        if (!dataset->isActive())
            dataset->setConnection(nullptr);
    }
    m_connection.reset();
    m_users.reset();
}

// The repair date and its label show only while the shown job is marked done.
void TfrmRummage::UpdateCompletedControls()
{
    const bool done = m_chkDone->isChecked();
    m_ebRepairDate->setVisible(done);
    m_labRepairDate->setVisible(done);
}

void TfrmRummage::btnFindClick()
{
    // Both a chosen field (index -1 until one is picked) and some text are needed. Without them,
    // it asks and returns before the old search is touched.
    if (m_cboSearch->currentIndex() < 0 || m_ebSearch->text().isEmpty()) {
        ShowMsg(AskForSearch, false);
        return;
    }
    // The earlier search ends first: a text that cannot be searched for leaves none to step on.
    qrySearch->close();
    qrySearch->setSql(QString());
    // With these reset, a Next after this Find steps on from its first hit, and not past an
    // earlier search's last one.
    m_pastLastHit = false;
    m_refusal.clear();
    ServiceSearch::Statement search;
    try {
        search =
            ServiceSearch::statementFor(m_cboSearch->currentText(), m_ebSearch->text(),
                                        m_connection ? m_connection->engine() : SqlEngine::SQLite);
    } catch (const AppError& refusal) {
        // The refusal is kept for Next and rethrown to the button's guarded handler, which reports
        // it.
        m_refusal = refusal.message();
        throw;
    }
    // If opening fails, ShowSearchResult is skipped and qrySearch is left closed with its SQL set,
    // so a Next runs it again from the first hit.
    ErrorGuard::runQuietly(QStringLiteral("Searching the service log"), [this, &search] {
        openSearch(search);
        ShowSearchResult();
    });
}

void TfrmRummage::openSearch(const ServiceSearch::Statement& search)
{
    qrySearch->setSql(search.sql);
    // Binds each named parameter the statement carries before the query opens.
    for (auto it = search.parameters.cbegin(); it != search.parameters.cend(); ++it)
        qrySearch->setParameter(it.key(), it.value());
    qrySearch->open();
}

void TfrmRummage::btnFindNextClick()
{
    // Next after a refused Find says again why there is nothing to step through.
    if (!m_refusal.isEmpty())
        throw AppError(m_refusal);
    ErrorGuard::runQuietly(QStringLiteral("Searching the service log"), [this] {
        stepSearch();
        ShowSearchResult();
    });
}

// Traced with three hits: Find shows the first, and Next moves to the second and then the third.
// At the third, isLast sets m_pastLastHit without moving, so each later Next reports no more
// matches. With no search yet, sql is empty and it returns, and ShowSearchResult then shows
// nothing.
void TfrmRummage::stepSearch()
{
    if (!qrySearch->isActive()) {
        if (qrySearch->sql().isEmpty())
            return;
        qrySearch->open(); // a search that failed runs again from its first hit
        m_pastLastHit = false;
    }
    if (qrySearch->isLast())
        m_pastLastHit = true;
    else
        qrySearch->next();
}

void TfrmRummage::ShowSearchResult()
{
    if (!qrySearch->isActive())
        return;
    // An empty result reports no match, even on Next; a non-empty one past its last hit reports no
    // more matches.
    if (m_pastLastHit || qrySearch->isEmpty()) {
        ShowMsg(qrySearch->isEmpty() ? NoMatch : NoMoreMatches, false);
        return;
    }
    // The hit's ID picks the job in tblService; if that job is gone, the user is told its ID.
    const int id = qrySearch->value(QStringLiteral("ID")).toInt();
    if (!locateHit(id))
        ShowMsg(HitGone.arg(id), false);
}

bool TfrmRummage::locateHit(int serviceId)
{
    // The hits are read from the log as it is now, the jobs shown as they were when the window
    // read them: another program may have written the job since, even the value it was found by.
    tblService->refresh();
    return tblService->locate(QStringLiteral("ID"), serviceId);
}

int TfrmRummage::shownJob()
{
    tblService->checkBrowseMode();
    return tblService->value(QStringLiteral("ID")).toInt();
}

void TfrmRummage::EditServiceRecord()
{
    // With no jobs there is nothing to edit, and it returns without a message, unlike delete.
    if (tblService->isEmpty())
        return;
    const int id = shownJob();
    // The dialog is given the job's ID, and the refresh after it shows whatever the dialog saved.
    ShowEditServiceDialog(this, id);
    tblService->refresh();
}

void TfrmRummage::DeleteServiceRecord()
{
    if (tblService->isEmpty()) {
        ShowMsg(SelectToDelete, false);
        return;
    }
    // The ID is read before asking, so the job deleted is the one shown when Delete was chosen.
    const int id = shownJob();
    if (ShowMsg(ConfirmDelete, true) == MessageService::Cancelled)
        return;
    // The log is deleted by ID, and the refresh then drops the job from the window.
    RecordLibraries::DeleteServiceLog(id);
    tblService->refresh();
}
