#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class DatabaseConnection;
class DatabaseUsers;
class DataSource;
class Dataset;
class DatasetModel;
class DatasetNavigator;
class QAction;
class QMenu;
class QTabWidget;
class QTimer;
class QToolBar;
class QueryDataset;
class TableDataset;
struct TemplatePartsSources;

// Mossgrove's one window: machine templates on the "Machines" page (with their default parts
// and default software on two tabs whose panes are made on their first visit) and spare part
// templates on the "Parts" page. The window owns its connection and every dataset; the panes
// show and edit the window's datasets. While the database is open the window is registered as
// one of its users (DatabaseUsers).
//
// Components keep the names the system knows them by: pages "pgMain" ("tabComputerTemplates",
// "tabComponentTemplates"), "pgComputerDetails" ("tabComputerDetails", "tabComponents",
// "tabInstallations"), grids "grdMachines" and "grdParts", the panes "frmDetails_Components"
// and "frmDetails_Installs", commands as actions (see the command table in Templates.cpp).
//
// Refresh: every second the window re-reads its lists when another connection (a record
// library, a dialog, another program) has changed the database since the last pass, keeping
// each list's current row and each grid's scroll position. A tick does nothing while any of the
// five tables has a pending edit (editing stops the timer; post and cancel restart it once no
// table is editing) or while a drop-down list is open.
//
// Handlers run inside the error guard: an error is shown and the window stays as it was.
class TfrmTemplates : public QMainWindow
{
    Q_OBJECT

public:
    enum Page
    {
        Machines,
        Parts,
        PageCount
    };

    // The spare-part-template picker: returns the chosen template's key, or -1.
    using SpareTemplatePicker = int (*)(QWidget* appWindow);

    // Creation: opens the database of GetNetworkDirectory, registers as its user, opens every
    // dataset and shows the Machines page with its Details tab. Throws AppError with the
    // engine's message when the database or a table cannot be opened.
    explicit TfrmTemplates(QWidget* parent = nullptr);
    // Drops pending edits, closes the datasets and the connection, then leaves the registry.
    ~TfrmTemplates() override;

    // The window of the running program (the panes reach it here); null when there is none.
    static TfrmTemplates* instance();

    // The picker "Choose Template..." runs; none installed: the command does nothing.
    static void setSpareTemplatePicker(SpareTemplatePicker picker);
    static SpareTemplatePicker spareTemplatePicker();

    DatabaseConnection* connection() const { return m_connection.get(); }
    QTabWidget* pages() const { return m_pgMain; }
    QTabWidget* computerDetails() const { return m_pgComputerDetails; }
    QAction* command(const QString& name) const { return m_commands.value(name); }
    DatasetNavigator* navigator() const { return m_navigator; }
    DataSource* navigatorSource() const { return m_navigatorSource; }
    // The New button's picture: 0 machine template, 1 part template.
    int newPicture() const { return m_newPicture; }
    // The vendor rows the vendor boxes choose from (columns "ID", "Organisation").
    DatasetModel* vendorList() const { return m_vendorList; }
    // The panes, made on the first visit of their tab; null before.
    QWidget* frmDetails_Components() const { return m_frmComponents; }
    QWidget* frmDetails_Installs() const { return m_frmInstalls; }

    // Components, in creation order; owned by the window.
    TableDataset* const tblDefComputers;
    TableDataset* const tblDefComponents;
    TableDataset* const tblDefSpare;
    TableDataset* const tblDefInstalledSoftware;
    TableDataset* const tblProducts;
    QueryDataset* const qryVendors;
    DataSource* const srcDefComputers;
    DataSource* const srcDefComponents;
    DataSource* const srcDefSpare;
    DataSource* const srcDefInstalledSoftware;
    DataSource* const srcProducts;
    DataSource* const srcVendor;
    QTimer* const RefreshTimer;

    // Commands (Templates.cpp, TemplatesCommands.cpp).
    void dxBarButtonNewClick();
    void btnComputerTemplateClick();
    void btnPartTemplateClick();
    void dxBarBDBNavDeleteClick();
    void btnDeleteComputerTemplateClick();
    void btnDeletePartTemplateClick();
    void EditComputerTemplate();
    void EditPart();
    void btnMainHelpClick();
    void dxBarButtonAboutClick();
    void ExitMossgrove();
    // A copy of a chosen spare part template, attached to the machine template with key
    // computerTemplateId through the New Part Template dialog. Does not re-read.
    void AddPartFromSpareTemplate(int computerTemplateId);
    // Closes and opens the vendor list, so vendors made elsewhere are listed.
    void ReopenVendors();

    // The page change (by the user or a command): the New picture and the navigator's list.
    void pgMainChange();
    // The sub-page change: makes a pane on the first visit of its tab.
    void pgComputerDetailsChange(int index);

    // Refresh timer.
    void OnRefreshTimer();
    void DisableRefresh();
    void EnableRefresh();

protected:
    // Closing ends the program: pending edits are posted first (one that is refused asks
    // whether to close without it), and the help window closes too.
    void closeEvent(QCloseEvent* event) override;

private:
    void openData();
    void defineDatasets();
    void createCommands();
    void createMenus();
    void createToolBar();
    QWidget* createMachinesPage();
    QWidget* createPartsPage();
    void watchVendorBox(QWidget* panel);
    TemplatePartsSources componentSources();
    bool refreshIsDue() const;
    void refreshPass();
    bool tablesInBrowse() const;

    std::unique_ptr<DatabaseConnection> m_connection;
    std::unique_ptr<DatabaseUsers> m_users;
    QList<TableDataset*> m_tables; // the five tables, in creation order
    QHash<QString, QAction*> m_commands;
    DatasetNavigator* m_navigator = nullptr;
    DataSource* m_navigatorSource = nullptr;
    QList<QMetaObject::Connection> m_deleteFollows;
    int m_newPicture = 0;
    QMenu* m_mnuNew = nullptr;
    QTabWidget* m_pgMain = nullptr;
    QTabWidget* m_pgComputerDetails = nullptr;
    DatasetModel* m_vendorList = nullptr;
    QPointer<QWidget> m_frmComponents;
    QPointer<QWidget> m_frmInstalls;
    int m_seenDataVersion = 0;
};
