#pragma once

#include "ServiceSearch.h"

#include <QMainWindow>
#include <memory>

class DataSource;
class DatabaseConnection;
class DatabaseUsers;
class DatasetNavigator;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QAbstractButton;
class QAction;
class DateBox;
class QueryDataset;
class TableDataset;

// Fennickel's one window: the service log, one job at a time and read-only, with the names of
// the machine, part, product and vendor the job refers to. The user browses with the two
// navigators or searches by a field and a text (Find, then Next through the further hits), and
// opens the job shown in Edit Service or deletes it through the service-log library.
//
// Components keep the names the system knows them by (objectName): datasets "tblService",
// "tblComputers", "tblComponent", "tblSoftware", "tblVendor", "qrySearch" and data source
// "srcService"; controls "labReference", "ebComputer", "ebComponent", "ebSoftware",
// "ebServiceDate", "ebServiceVendor", "ebTechnician", "chkDone", "labRepairDate",
// "ebRepairDate", "memDetails", "DBNavigator1", "cboSearch", "ebSearch", "SpeedButton2"
// (Find), "SpeedButton3" (Next); actions "dxBarButtonEdit", "dxBarButtonDelete" and the
// navigator's "dxBarDBNavFirst" ... "dxBarDBNavRefresh".
//
// The window owns its connection to the database, its datasets, and its entry in the database
// users registry, which it holds for as long as the connection is open. Handlers run inside
// the error guard: an error is shown and the window stays as it was, except the database's
// errors in Find and Next, which end the search silently (the error is logged). A search text
// the field cannot hold is said, as Quillmoor's Find says it.
class TfrmRummage : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the window and runs FormCreate. Throws AppError (nothing stays open) when the
    // database cannot be opened or registered, or a table cannot be read.
    explicit TfrmRummage(QWidget* parent = nullptr);
    // Closes the datasets, then the connection, then leaves the users registry.
    ~TfrmRummage() override;

    // Opens the database in the directory GetNetworkDirectory names, registers as its user and
    // opens the tables; the search stays closed.
    void FormCreate();
    // The Repair Date box and its label show exactly while "Completed" is ticked.
    void UpdateCompletedControls();
    void ebRepairDateChange() { UpdateCompletedControls(); }
    // Find: runs the search chosen in cboSearch for the text of ebSearch and shows the first
    // hit. Asks for both when either is missing (an earlier search stays usable). Throws
    // AppError when the text cannot be a value of the field (a date or a number that cannot be
    // read): the earlier search is then closed and the view stays where it was.
    void btnFindClick();
    // Next: moves to the search's next hit and shows it; nothing before the first search.
    // After a refused Find, throws that refusal again.
    void btnFindNextClick();
    // Shows the search's current hit, or says that there was none or is no further one.
    void ShowSearchResult();
    // Opens the job shown in Edit Service, then re-reads the list keeping the row.
    void EditServiceRecord();
    // Asks, deletes the job shown through the service-log library, and re-reads the list,
    // which then shows a neighbour.
    void DeleteServiceRecord();

    TableDataset* const tblService;
    TableDataset* const tblComputers;
    TableDataset* const tblComponent;
    TableDataset* const tblSoftware;
    TableDataset* const tblVendor;
    DataSource* const srcService;
    QueryDataset* const qrySearch;

protected:
    void showEvent(QShowEvent* event) override;
    // Closing ends the program, and the help window closes too. The window edits nothing, so
    // nothing is pending.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void defineDatasets();
    void createToolBar();
    QWidget* createRecordPanel();
    QWidget* createBottomNavigator();
    QWidget* createSearchBox();
    void bindControls();
    QAction* addCommand(const char* name, const char* caption, const char* picture,
                        void (TfrmRummage::*handler)());
    void closeData();
    void openSearch(const ServiceSearch::Statement& search);
    void stepSearch();
    bool locateHit(int serviceId);
    // The key of the job shown; refuses when a pending edit of it cannot be posted.
    int shownJob();

    std::unique_ptr<DatabaseConnection> m_connection;
    std::unique_ptr<DatabaseUsers> m_users;
    DatasetNavigator* m_navigator = nullptr;
    DatasetNavigator* m_bottomNavigator = nullptr;
    QList<QWidget*> m_dataControls;
    QCheckBox* m_chkDone = nullptr;
    DateBox* m_ebRepairDate = nullptr;
    QLabel* m_labRepairDate = nullptr;
    QComboBox* m_cboSearch = nullptr;
    QLineEdit* m_ebSearch = nullptr;
    bool m_pastLastHit = false; // Next went beyond the search's last hit
    QString m_refusal;          // why the last Find searched nothing; empty after a search
};
