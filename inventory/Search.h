#pragma once

#include "FoundHitView.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QVariant>

class Dataset;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QueryDataset;
class TmodMain;

// Quillmoor's find window: searches one table for the rows whose chosen field matches a text,
// then steps through the hits, locating each in the data module's datasets and reporting it to
// the window that shows it (FoundHitView: the main window brings its page and tab to the front).
//
// Created once at start-up, hidden; Cancel, Esc and the title bar's close only hide it, and the
// last search stays open, so Find Next continues it after the window is shown again. Form
// storage section "Search" keeps the placement and "chkPartialOK.Checked".
//
// The search query "qrySearch" reads through the data module's connection, taken at each
// Find; closeSearch() lets it go (Repair Databases, before the data module reopens the
// database). The text is always a bound value; table, key and column come only from the
// window's constant table of tables and fields, and are quoted.
//
// Components: cboDatabase, cboSearchField, ebSearch, chkPartialOK, btnFind, btnFindNext,
// btnCancel, btnHelp. Handlers run inside the error guard: an error is shown and the window
// keeps its entries.
class TfrmSearch : public QDialog
{
    Q_OBJECT

public:
    // Positions in "Search" (the list is sorted, so these are its alphabetical order).
    enum TableIndex
    {
        ComponentsAndSpareParts,
        Computers,
        InstalledSoftware,
        SoftwareMedia,
        SoftwareProducts,
        Vendors,
        TableCount
    };

    // data: the module whose datasets hits are located in; not owned, must outlive the window.
    // Throws AppError when there is none.
    explicit TfrmSearch(TmodMain* data, QWidget* parent = nullptr);
    ~TfrmSearch() override;

    // The table, its key column, the entries of "In field" and the column each names, by
    // position; empty for a position out of range. The column of "Software Product" (Installed
    // Software) is the product name, searched through the products.
    static QString TableName(int tableIndex);
    static QString KeyFieldOf(int tableIndex);
    static QStringList fieldEntries(int tableIndex);
    static QString ColumnName(int tableIndex, int fieldIndex);
    // The position of an entry of "In field" ("Name"); -1 when the table has none.
    static int fieldIndexOf(int tableIndex, const QString& entry);

    // Opens the window for a preset: remembers the window to show hits in, selects the
    // table, refills the field list, selects the field and shows the window without waiting.
    // The partial-match box keeps its state; an open search stays open.
    void ShowFor(int tableIndex, int fieldIndex, FoundHitView* target);
    // The window hits are shown in (not owned; null, or a window since gone: hits are located
    // but nothing is brought to the front).
    void SetTargetPages(FoundHitView* target);

    // "Find": closes the last search, runs a new one over the chosen table and field and shows
    // its first hit. An empty text finds nothing. Throws AppError (a date or number that cannot
    // be read, the engine's refusal); the search then stays closed.
    void FindFirst();
    // "Find Next": the next hit of the open search; without one, runs Find.
    void FindNext();
    // "Cancel": hides the window; the search stays open.
    void Cancel();
    void btnHelpClick();
    // The user chose a table: refills the field list with no field chosen.
    void SearchItemChange();
    // The user chose a field: "Notes" ticks and disables "Partial match OK"; any other field
    // enables it, keeping its tick.
    void FieldChange();
    // Shows the current hit: locates it in the data module's datasets (which brings its row to
    // the front) and reports its list to the target window; past the last hit, says there is none
    // (more). A hit no list holds yet re-reads that list and looks again; one gone meanwhile is
    // reported and nothing moves to another row in its place. Does nothing while no search is open.
    void GotoFoundRecord();

    // Closes the search query and lets go of the connection (Repair Databases calls it before
    // the database is reopened); the next Find Next runs Find.
    void closeSearch();
    QueryDataset* qrySearch() const { return m_qrySearch; }
    // The table position of the open search (saved at Find); -1 before the first.
    int searchedTable() const { return m_searchedTable; }

    // Texts shown when there is no (further) hit, and when a hit is gone.
    static const QString NoMatchMessage;
    static const QString NoMoreMessage;
    static const QString HitGoneMessage;
    static constexpr int HelpContext = 90;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void createControls();
    void updateButtons();
    void openSearch(int tableIndex, int fieldIndex, const QString& text);
    void showHit();
    bool locateHit(Dataset* dataset, const char* field, const QVariant& key, bool reopen);

    TmodMain* m_data;
    FoundHitView* m_target = nullptr;
    QPointer<QObject> m_targetAlive; // the target as a QObject, so a closed window is not called
    QueryDataset* m_qrySearch = nullptr;
    int m_searchedTable = -1;
    bool m_pastEnd = false; // Find Next went beyond the last hit
    QComboBox* m_cboDatabase = nullptr;
    QComboBox* m_cboSearchField = nullptr;
    QLineEdit* m_ebSearch = nullptr;
    QCheckBox* m_chkPartialOK = nullptr;
    QPushButton* m_btnFind = nullptr;
    QPushButton* m_btnFindNext = nullptr;
};
