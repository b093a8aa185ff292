#pragma once

#include "InventoryObjects.h"

#include <QDialog>
#include <memory>
#include <vector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// Frees a picker's result: every entry, then the list.
struct PickedItemsDeleter
{
    void operator()(TInventoryItems* items) const noexcept;
};

// A picker's result list. Its entries are plain TInventoryItem objects carrying a chosen row's
// key (ID) and display text (Description), in the order of the selection list; the holder owns
// the list and every entry in it.
using PickedItems = std::unique_ptr<TInventoryItems, PickedItemsDeleter>;

// The two-list item picker "Item Selection": every item of a kind at the left, the chosen ones
// at the right, and buttons to move them. Shared by Quillmoor, Brackenfold and Mossgrove.
//
// Outcomes: OK hands over the selection (possibly empty) with cancelled() false; Cancel gives an
// empty list with cancelled() true; closing the window by its title bar gives an empty list with
// cancelled() false, which callers of the report pickers read as "every item". Esc does nothing
// (it must not close the window), and Enter only presses a focused button.
//
// The picker owns every listed item until OK hands the chosen ones over in its result list; the
// rest are freed with the picker. Its placement is kept in the form-storage section
// "VX_dlg_SelectID".
class TfrmItemIDSelection : public QDialog
{
    Q_OBJECT

public:
    // The kinds of item it lists; see fill().
    enum class Kind
    {
        Products, // "Publisher ProductName Version", by publisher
        Machines, // the machine's name, by name
        Parts,    // "Description: Make Model" of the parts fitted in a machine, by description
        Vendors   // the organisation, by organisation
    };

    explicit TfrmItemIDSelection(QWidget* parent = nullptr);
    ~TfrmItemIDSelection() override;

    // Empties both lists, sets the captions over them and lists the items of the kind, read
    // from the database directory (GetNetworkDirectory). Throws AppError when the database or
    // its table cannot be read; the lists are then empty.
    void fill(Kind kind);

    // fill() for the kind, then the modal run. Throw as fill(), before anything is shown.
    void LoadProducts();
    void LoadMachines();
    void LoadParts();
    void LoadVendors();

    // Select: appends the rows selected in the item list, top to bottom, except those whose ID
    // the selection list held when the command started.
    void Add();
    // Remove: deletes the selected row of the selection list.
    void Remove();
    // Replaces the selection list with every listed item, in order.
    void AddAll();
    void RemoveAll();

    // True only after Cancel.
    bool cancelled() const { return m_cancelled; }
    // Hands the result list to the caller; the picker keeps an empty one.
    PickedItems takeResult();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnOKClick();
    void btnCancelClick();
    void placePanels();
    static TInventoryItem* itemOf(const QListWidgetItem* row);

    QWidget* m_panels = nullptr;
    QWidget* panItems = nullptr;
    QWidget* panControls = nullptr;
    QWidget* PanSelection = nullptr;
    QLabel* labItemName = nullptr;
    QLabel* labSelectedName = nullptr;
    QListWidget* lstItems = nullptr;
    QListWidget* lstSelectedItems = nullptr;

    std::vector<std::unique_ptr<TInventoryItem>> m_items; // listed and not handed over
    PickedItems m_result;
    bool m_cancelled = false;
};

// The picker entries: each creates a picker over appWindow (the application's main window or
// the dialog asking; may be null), fills and runs it, frees it and returns its result, with
// Cancelled set from the picker. An empty list with Cancelled false means the user confirmed no
// choice or closed the window: every item of the kind. Throw AppError when the list cannot be
// read; no picker is shown then and no list is returned.
PickedItems SelectProducts(QWidget* appWindow, bool& Cancelled);
PickedItems SelectMachines(QWidget* appWindow, bool& Cancelled);
PickedItems SelectParts(QWidget* appWindow, bool& Cancelled);
PickedItems SelectVendors(QWidget* appWindow, bool& Cancelled);
