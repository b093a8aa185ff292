#pragma once

#include "FoundHitView.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>

class DataSource;
class Dataset;
class DatasetNavigator;
class DetailPanel;
class FittedGrid;
class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QStackedWidget;
class QTabWidget;
class QToolBar;
class TfrmSearch;
class TmodMain;

// Quillmoor's main window. A side bar on the left selects one of five pages (machines, spare
// parts, software, vendors, servicing); each page shows a list grid and a detail panel whose
// controls edit the current row in place; the menu bar and the "Standard" toolbar carry the
// commands, which act on the page showing. Every list and control is bound to a data source of
// the data module, which the window does not own and which must outlive it; the window owns
// no dataset.
//
// Components keep the names the system knows them by (objectName): pages "pgMain",
// "tabComputers" ... "tabServicing"; detail page controls "pgComputerDetails",
// "pgSoftwareDetails"; grids "grdComputer", "grdPart", "grdProduct", "grdVendor", "grdLog",
// "grdDueforService", "grdToBeChecked"; side bar "dxSideBar1"; status bar "StatusBar";
// drop-down "mnuNew"; commands as actions (see the names in Main.cpp's command table).
//
// Handlers run inside the error guard: an error is shown and the window stays as it was.
class TfrmMain : public QMainWindow, public FoundHitView
{
    Q_OBJECT

public:
    enum Page
    {
        Machines,
        SpareParts,
        Software,
        Vendors,
        Servicing,
        PageCount
    };

    // Creation: binds every view to the data module (whose datasets are open) and runs the page
    // change once for the first page. Throws AppError when there is no data module.
    explicit TfrmMain(TmodMain* data, QWidget* parent = nullptr);
    ~TfrmMain() override;

    TmodMain& data() const { return *m_data; }
    QStackedWidget* pages() const { return m_pgMain; }
    int currentPage() const;
    QTabWidget* computerDetails() const { return m_pgComputerDetails; }
    QTabWidget* softwareDetails() const { return m_pgSoftwareDetails; }
    // The command named by its objectName ("dxBarButtonPrint"); null when none has that name.
    QAction* command(const QString& name) const { return m_commands.value(name); }
    // The navigator bar's actions and the data source they act on (the page's, see the page
    // change).
    DatasetNavigator* navigator() const { return m_navigator; }
    DataSource* navigatorSource() const { return m_navigatorSource; }
    // The picture number the "New" button shows (0 machine, 1 part, 2 software, 4 vendor,
    // 5 servicing).
    int newPicture() const { return m_newPicture; }

    // The embedded panes, each created at most once, when its tab is first selected (the first
    // show visits every tab); null before. Owned by their tab sheets.
    QWidget* frmComponents() const { return m_frmComponents; }
    QWidget* frmInstalls() const { return m_frmInstalls; }
    QWidget* frmMedia() const { return m_frmMedia; }

    // The text of the status bar's one panel.
    QString statusText() const;
    void setStatusText(const QString& text);

    // A side-bar item was clicked: tag is its page. The page showing already: nothing;
    // otherwise shows the page and runs the page change.
    void dxSideBar1ItemClick(int tag);
    // The page change: shows and hides commands, sets the "New" picture and the navigator's
    // data source, and re-reads what the page shows. Throws AppError when a re-read fails.
    void pgMainChange();
    // The record commands. Run as commands (their actions), each first posts a pending edit
    // of the page's list (its detail panel); when that post fails, the error is shown and the
    // command does nothing more. A record library that cannot be loaded, or refuses, ends a
    // command with its message before the re-read; an error inside a dialog is shown there and
    // the command still re-reads.
    //
    // Print and Preview: the detail sheet of the page's current row, to the printer or the
    // screen (key 0 on an empty list: a sheet of no row). On the servicing page nothing.
    // New and Edit of machines and vendors. New re-reads its list afterwards. Edit (a
    // double-click on a list) posts the list's pending edit, opens the dialog on the current
    // row (nothing on an empty list) and re-reads the list keeping the row, so what the dialog
    // wrote shows at once.
    void dxBarButtonNewClick();
    void btnNewComputerClick();
    void btnNewVendorClick();
    void EditComputer();
    void EditVendor();
    // Service jobs and software products. New Software re-reads the products; Service (on
    // the machines, spare-parts and software pages: a job for the current row, nothing on an
    // empty list) and Servicing Complete re-read the open jobs; the Edits as above.
    void btnNewProductClick();
    void EditProduct();
    void EditService();
    void dxBarButtonServiceClick();
    void ServiceComputer();
    void ServiceSparePart();
    void ServiceSoftwareProduct();
    void btnServiceCompleteClick();
    void dxBarButtonPrintClick();
    void dxBarButtonPreviewClick();
    // Parts and templates. New Part makes a spare part bought today; Choose Template makes a
    // machine from a machine template (machines page) or a spare part from a spare-part
    // template (spare-parts page), nothing elsewhere; Install moves the current spare part into
    // a machine. Each re-reads its list afterwards. EditPart as the other Edits.
    void btnNewPartClick();
    void EditPart();
    void dxBarButtonChooseTemplateClick();
    void NewComputerFromTemplate();
    void btnMovePartClick();
    // Refresh View: reopens the spare parts; re-reads the navigator's dataset elsewhere.
    void dxBarBDBNavRefreshClick();
    // Delete: on the page's current row, after the page's question (answered Cancel: nothing
    // is deleted), through the page's record library, which removes or unlinks the rows that
    // depend on it; on an empty list the page's message, if it has one. The list is re-read
    // in every case but a library error.
    void dxBarButtonDeleteClick();
    void ExitCorvantis();
    void ShowAbout();

    // Find: opens the find window with the page's preset table and field (machines by name,
    // parts by description, products by name, vendors by organisation); nothing without a
    // find window. On the servicing page it starts Fennickel (RunServiceLookup) instead.
    void dxBarButtonFindClick();
    // The find window the Find command opens (start-up makes it a child window of this one);
    // null: none. Repair Databases closes its search (TfrmSearch::closeSearch).
    void setSearchWindow(TfrmSearch* search);
    TfrmSearch* searchWindow() const;
    // Brings a page and one of its detail tabs (objectName; empty: none) to the front for a
    // found record, and sets the commands and navigator as the page change does, without its
    // re-read: the caller has located the row already.
    void showFoundPage(Page page, const QString& detailTab);
    // Find's hit: the page and detail tab of the list that holds it, as showFoundPage.
    void showFoundHit(Place place) override;
    // Tools, in MainTools.cpp.
    // Export: asks first; Cancel ends the command, anything else runs the Excel export.
    void ExportToExcel();
    // Start Mossgrove, Brackenfold and Fennickel from the program folder through the shell
    // service, without waiting; a program that cannot be started gets a plain message naming
    // it and the file looked for. RunServiceLookup is the servicing page's Find.
    void btnConfigureTemplatesClick();
    void Brackenfold1Click();
    void RunServiceLookup();
    // Repair Databases: refused with a message while another program is registered as a user
    // of the database directory. Otherwise closes the find window's search (the signal
    // repairClosingDatabases), stops the refresh timer, closes every dataset of the data
    // module, runs the table check on the database directory, reopens the datasets in creation
    // order and restarts the timer, with the status texts "Closing databases", "Repairing
    // databases", "Refreshing databases" and "Done". A failure (a pending edit that cannot be
    // posted, the check's own error) still reopens the datasets and restarts the timer, then
    // raises the error with the status bar left at the step that failed.
    void RepairDatabases1Click();
    // A new mail to the vendor: the E-mail box's text as shown (even before it is posted).
    // Raises AppError when that text holds a control character.
    void EmailVendor();
    // Help contents (topic 130) and the maker's web page.
    void Contents1Click();
    void dxBarButtonVantrelClick();

    // The "mailto:" address for an e-mail text: the text percent-encoded into the address's
    // path, so nothing in it can add header fields ("?cc=", "&attach=") or a fragment; an
    // empty text gives "mailto:". Throws AppError when the text holds a control character.
    static QString mailtoAddress(const QString& email);

Q_SIGNALS:
    // Repair Databases is about to close the data module's datasets: whoever holds a query of
    // its own on the database (the find window's search) closes it now. The start-up connects
    // the find window here.
    void repairClosingDatabases();
    // The status bar's text changed (setStatusText).
    void statusTextChanged(const QString& text);

protected:
    void showEvent(QShowEvent* event) override;
    // Closing ends the program: pending edits of the data module are posted first (one that is
    // refused asks whether to close without it), and the find and help windows close too.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createCommands();
    void createMenus();
    void createToolBar();
    QWidget* createSideBar();
    void createPages();
    QWidget* createMachinesPage();
    QWidget* createPartsPage();
    QWidget* createSoftwarePage();
    QWidget* createVendorsPage();
    QWidget* createServicingPage();
    void createStatusBar();

    void FormShow();
    void visitEveryTab(QTabWidget* tabs);
    void pgComputerDetailsChange(int index);
    void pgSoftwareDetailsChange(int index);
    QWidget* createPane(QWidget* tab, const char* name);
    void tabServicingResize();
    void markEditsService(QWidget* widget);
    void rereadPage(int page);
    // A detail tab of the machines or software page (objectName) to the front; empty: none.
    void showDetailTab(const QString& name);
    // A page's list (its data source's dataset), the key of its current row (0 when empty),
    // and its re-read after a record command (the spare parts reopened, the others refreshed).
    Dataset* pageList(int page) const;
    int pageKey(int page) const;
    void rereadList(int page);
    // Posts a pending edit of the showing page's list and its details; throws AppError when
    // the post fails, leaving the edit pending.
    void postPendingEdit();
    // The Edit commands: see EditComputer.
    void editCurrent(int page, void (*showEditDialog)(QWidget* appWindow, int id));
    void printDetails(quint8 mode);
    void tidyToolBar();
    void setPageCommands(int page);
    void showSideBarItem(int page);
    void startProgram(const QString& program);
    void reopenData();

    // Closes and opens a dataset again (the spare parts list re-reads that way).
    static void reopen(Dataset* dataset);
    // The key of a list's current row; 0 (no row has it) when the list is empty.
    static int currentKey(Dataset* dataset, const char* field);

    TmodMain* m_data;
    QHash<QString, QAction*> m_commands;
    DatasetNavigator* m_navigator = nullptr;
    DataSource* m_navigatorSource = nullptr;
    int m_newPicture = 0;
    QMenu* m_mnuNew = nullptr;
    QToolBar* m_toolBar = nullptr;
    QListWidget* m_sideBarItems = nullptr;
    QStackedWidget* m_pgMain = nullptr;
    QTabWidget* m_pgComputerDetails = nullptr;
    QTabWidget* m_pgSoftwareDetails = nullptr;
    QWidget* m_tabServicing = nullptr;
    QGroupBox* m_grpDue = nullptr;
    QLabel* m_statusPanel = nullptr;
    QPointer<QWidget> m_frmComponents;
    QPointer<QWidget> m_frmInstalls;
    QPointer<QWidget> m_frmMedia;
    bool m_shown = false;
    QPointer<TfrmSearch> m_search;
};
