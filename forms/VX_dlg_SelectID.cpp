/*
 * Lists every item of one kind from the inventory database in the left list, lets the user build a
 * selection in the right list, then hands the chosen items over. fill() creates one TInventoryItem
 * per row and keeps it in m_items; the row holds only the item's address, and rows copied into the
 * selection list by clone() carry the same address. OK moves the chosen items out of m_items into
 * m_result, which takeResult() passes on; whatever stays in m_items is freed with the picker. The
 * three panels have no layout and are placed by placePanels on every resize. The Select entry
 * points create a picker on the stack, fill and run it, and take its result before it goes.
 */
#include "VX_dlg_SelectID.h"

#include "InventoryDatabase.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "db/SchemaBuilder.h"
#include "ui/AccessibleName.h"
#include "ui/DialogKeys.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/ScreenPlacement.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Fixed width of the middle button panel; placePanels shares what is left between the two lists.
constexpr int ControlsWidth = 152;

// What a kind of item lists: its captions, its statement and how a row reads.
struct ListSource
{
    QString itemCaption;
    QString selectedCaption;
    // Statement without its ORDER BY, which fill() appends; params bind to its ? placeholders in
    // order, so only the parts entry has one.
    QString sql;
    QVariantList params;
    // Ordered by this field of this table, letter case ignored as the indexes ignore it, ties
    // by the key, so the lists read the same every time.
    const char* orderTable;
    const char* orderField;
    // Column read as the item's ID, converted with toInt.
    QString key;
    // Fields at the even places, the texts between them at the odd places.
    QStringList display;
};

// Picks the entry by the enum's numeric value, so the table and Kind must keep the same order,
// with one entry per kind.
const ListSource& sourceOf(TfrmItemIDSelection::Kind kind)
{
    // In the order of TfrmItemIDSelection::Kind.
    static const ListSource sources[] = {
        {QStringLiteral("Software Products"),
         QStringLiteral("Selected Software Products"),
         QStringLiteral("SELECT \"ProductID\", \"Publisher\", \"ProductName\", \"Version\" "
                        "FROM \"SoftwareProducts\""),
         {},
         "SoftwareProducts",
         "Publisher",
         QStringLiteral("ProductID"),
         {"Publisher", " ", "ProductName", " ", "Version"}},
        {QStringLiteral("Machines"),
         QStringLiteral("Selected Machines"),
         QStringLiteral("SELECT \"ID\", \"Name\" FROM \"Computers\""),
         {},
         "Computers",
         "Name",
         QStringLiteral("ID"),
         {"Name"}},
        // Spare parts (machine -1 or lower) are not offered.
        {QStringLiteral("Parts"),
         QStringLiteral("Selected Parts"),
         QStringLiteral("SELECT \"ID\", \"Description\", \"Make\", \"Model\" FROM \"Components\" "
                        "WHERE \"ComputerID\" > ?"),
         {-1},
         "Components",
         "Description",
         QStringLiteral("ID"),
         {"Description", ": ", "Make", " ", "Model"}},
        {QStringLiteral("Vendors"),
         QStringLiteral("Selected Vendors"),
         QStringLiteral("SELECT \"ID\", \"Organisation\" FROM \"Vendors\""),
         {},
         "Vendors",
         "Organisation",
         QStringLiteral("ID"),
         {"Organisation"}},
    };
    return sources[int(kind)];
}

// Joins fields and literal texts by position: with display {"Description", ": ", "Make", " ",
// "Model"} and a row Fan, Brand, X2 it gives "Fan: Brand X2". A NULL field adds an empty string.
QString displayText(const QSqlQuery& query, const QStringList& display)
{
    QString text;
    for (qsizetype i = 0; i < display.size(); ++i)
        text += i % 2 == 0 ? query.value(display.at(i)).toString() : display.at(i);
    return text;
}

QLabel* captionBar(const QString& name, const QString& text)
{
    auto* bar = new QLabel(text);
    bar->setObjectName(name);
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setMargin(3);
    return bar;
}

// Returns a panel without a parent; the constructor reparents it into m_panels.
QWidget* listPanel(const QString& name, QLabel* caption, QListWidget* list)
{
    auto* panel = new QWidget;
    panel->setObjectName(name);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(caption);
    layout->addWidget(list);
    return panel;
}

// With auto-default off, focusing the button does not make it the dialog's default button.
QPushButton* button(const QString& name, const QString& text, const QString& hint)
{
    auto* pushButton = new QPushButton(text);
    pushButton->setObjectName(name);
    pushButton->setToolTip(hint);
    pushButton->setAutoDefault(false);
    return pushButton;
}

// The picker lives on the stack, so it and every item not handed over are freed on return, also
// when load throws; Cancelled is then left as it was and nothing is returned. load is one of the
// Load members, which fill and then exec. The result is moved out before the picker is destroyed.
template <typename Load> PickedItems runPicker(QWidget* appWindow, bool& Cancelled, Load load)
{
    TfrmItemIDSelection picker(appWindow);
    (picker.*load)();
    Cancelled = picker.cancelled();
    return picker.takeResult();
}

} // namespace

// Accepts null. Each entry is deleted before the list itself.
void PickedItemsDeleter::operator()(TInventoryItems* items) const noexcept
{
    if (!items)
        return;
    for (TInventoryItem* item : *items)
        delete item;
    delete items;
}

// m_result starts as an empty list, so a run that ends without OK still yields a list, never null.
TfrmItemIDSelection::TfrmItemIDSelection(QWidget* parent)
    : QDialog(parent), m_result(new TInventoryItems)
{
    setObjectName(QStringLiteral("frmItemIDSelection"));
    setWindowTitle(QStringLiteral("Item Selection"));
    // No wider than leaves a 640-pixel screen room for the frame.
    setMinimumSize(ScreenPlacement::SmallestWindow.width(), 320);

    labItemName = captionBar(QStringLiteral("labItemName"), QStringLiteral("Items"));
    lstItems = new QListWidget;
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    labSelectedName =
        captionBar(QStringLiteral("labSelectedName"), QStringLiteral("Selected Items"));
    lstSelectedItems = new QListWidget;
    lstSelectedItems->setObjectName(QStringLiteral("lstSelectedItems"));
    lstSelectedItems->setSelectionMode(QAbstractItemView::SingleSelection);
    // Starting names only; fill() renames both lists after the kind's captions.
    AccessibleName::set(lstItems, labItemName->text());
    AccessibleName::set(lstSelectedItems, labSelectedName->text());
    // Every row is one line in one font: measuring one row, not a hundred thousand, lets a
    // long list open at once.
    for (QListWidget* list : {lstItems, lstSelectedItems})
        list->setUniformItemSizes(true);

    m_panels = new QWidget;
    // m_panels has no layout: its Resize event, seen by eventFilter, makes placePanels set the
    // geometry of the three panels.
    m_panels->installEventFilter(this);
    panItems = listPanel(QStringLiteral("panItems"), labItemName, lstItems);
    PanSelection = listPanel(QStringLiteral("PanSelection"), labSelectedName, lstSelectedItems);
    panControls = new QWidget;
    panControls->setObjectName(QStringLiteral("panControls"));
    for (QWidget* panel : {panItems, panControls, PanSelection})
        panel->setParent(m_panels);

    QPushButton* btnAdd =
        button(QStringLiteral("btnAdd"), QStringLiteral("Select"), "Add item to selection");
    QPushButton* btnRemove =
        button(QStringLiteral("btnRemove"), QStringLiteral("Remove"), "Remove item from selection");
    QPushButton* btnAddAll =
        button(QStringLiteral("btnAddAll"), QString(), "Report on all software products");
    btnAddAll->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    // The two buttons show pictures only; their hints speak of products whatever is listed.
    AccessibleName::set(btnAddAll, QStringLiteral("Select all"));
    QPushButton* btnRemoveAll = button(QStringLiteral("btnRemoveAll"), QString(),
                                       "Clear list of products for \nwhich to generate a report");
    btnRemoveAll->setIcon(style()->standardIcon(QStyle::SP_MediaSeekBackward));
    AccessibleName::set(btnRemoveAll, QStringLiteral("Remove all"));
    auto* note =
        new QLabel(QStringLiteral("Use the buttons to add or \nremove items from the \nselection"));
    note->setObjectName(QStringLiteral("lblNote"));
    note->setAlignment(Qt::AlignCenter);
    // The panel is narrow: a line too long for it wraps rather than losing its end.
    note->setWordWrap(true);
    note->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The note's lines are wider than the panel in most fonts: wrapped, not cut off.
    note->setWordWrap(true);
    auto* controls = new QVBoxLayout(panControls);
    controls->setContentsMargins(6, 24, 6, 0);
    for (QPushButton* pushButton : {btnAdd, btnRemove, btnAddAll, btnRemoveAll})
        controls->addWidget(pushButton);
    controls->addSpacing(12);
    controls->addWidget(note);
    controls->addStretch();

    QPushButton* btnOK = button(QStringLiteral("btnOK"), QStringLiteral("OK"), QString());
    QPushButton* btnCancel =
        button(QStringLiteral("btnCancel"), QStringLiteral("Cancel"), QString());
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    auto* outer = new QVBoxLayout(this);
    // Stretch 1: the panels take all the extra height, and the button row keeps its own.
    outer->addWidget(m_panels, 1);
    outer->addLayout(bottom);

    connect(btnAdd, &QPushButton::clicked, this, guarded([this] { Add(); }));
    connect(btnRemove, &QPushButton::clicked, this, guarded([this] { Remove(); }));
    connect(btnAddAll, &QPushButton::clicked, this, guarded([this] { AddAll(); }));
    connect(btnRemoveAll, &QPushButton::clicked, this, guarded([this] { RemoveAll(); }));
    connect(lstItems, &QListWidget::itemDoubleClicked, this, guarded([this] { Add(); }));
    connect(lstSelectedItems, &QListWidget::itemDoubleClicked, this, guarded([this] { Remove(); }));
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { btnOKClick(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { btnCancelClick(); }));
    // Esc must not reach QDialog, whose reject() would pass for the title bar's close.
    DialogKeys::install(
        this, [] {}, [] {});

    new FormStorage(this, QStringLiteral("VX_dlg_SelectID"));
    resize(640, 360);
    ScreenPlacement::centre(*this, parent ? parent->screen() : nullptr);
}

TfrmItemIDSelection::~TfrmItemIDSelection() = default;

// The row's data holds the item's address as a quintptr, and clone() copies it, so rows in both
// lists point to the same item. The item stays alive while m_items or the result list owns it.
TInventoryItem* TfrmItemIDSelection::itemOf(const QListWidgetItem* row)
{
    return reinterpret_cast<TInventoryItem*>(row->data(Qt::UserRole).value<quintptr>());
}

void TfrmItemIDSelection::fill(Kind kind)
{
    // Both lists are emptied first because their rows point at items that m_items.clear() then
    // frees.
    lstSelectedItems->clear();
    lstItems->clear();
    m_items.clear();
    const ListSource& source = sourceOf(kind);
    labItemName->setText(source.itemCaption);
    labSelectedName->setText(source.selectedCaption);
    // The caption bars above the lists are not their labels.
    AccessibleName::set(lstItems, source.itemCaption);
    AccessibleName::set(lstSelectedItems, source.selectedCaption);

    // db is released at the end of fill, after the last row has been read.
    const std::unique_ptr<DatabaseConnection> db = InventoryDatabase::open(GetNetworkDirectory());
    const QString sql = source.sql + QStringLiteral(" ORDER BY ") +
                        SchemaBuilder::orderBy(InventoryTable(QLatin1String(source.orderTable)),
                                               QLatin1String(source.orderField), db->engine());
    QSqlQuery query = db->select(sql, source.params, QStringLiteral("Listing the items"));
    while (DatabaseConnection::next(query, QStringLiteral("Listing the items"))) {
        auto item = std::make_unique<TInventoryItem>();
        item->ID = query.value(source.key).toInt();
        item->Description = displayText(query, source.display);
        // Its data set before it joins the list: a change to a listed row makes the list
        // search for it.
        auto* row = new QListWidgetItem(item->Description);
        row->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(item.get())));
        lstItems->addItem(row);
        // m_items owns the item; the row carries only its address.
        m_items.push_back(std::move(item));
    }
}

void TfrmItemIDSelection::LoadProducts()
{
    fill(Kind::Products);
    // fill runs before exec, so when it throws no window has been shown; exec returns after OK,
    // Cancel or a close.
    exec();
}

void TfrmItemIDSelection::LoadMachines()
{
    fill(Kind::Machines);
    exec();
}

void TfrmItemIDSelection::LoadParts()
{
    fill(Kind::Parts);
    exec();
}

void TfrmItemIDSelection::LoadVendors()
{
    fill(Kind::Vendors);
    exec();
}

// Rows go in as clones, keeping their item's address. For example, if the selection holds ID 3 and
// rows with IDs 3 and 5 are selected, only 5 is added. The set is built once, so two selected rows
// sharing one ID are both added.
void TfrmItemIDSelection::Add()
{
    QSet<int32_t> chosen;
    for (int i = 0; i < lstSelectedItems->count(); ++i)
        chosen.insert(itemOf(lstSelectedItems->item(i))->ID);
    for (int i = 0; i < lstItems->count(); ++i) {
        const QListWidgetItem* row = lstItems->item(i);
        if (row->isSelected() && !chosen.contains(itemOf(row)->ID))
            lstSelectedItems->addItem(row->clone());
    }
}

// Walks backwards so that taking a row does not shift the rows still to be visited. takeItem gives
// the row to the caller, and delete frees only the row; its item stays owned by m_items.
void TfrmItemIDSelection::Remove()
{
    for (int i = lstSelectedItems->count() - 1; i >= 0; --i) {
        if (lstSelectedItems->item(i)->isSelected())
            delete lstSelectedItems->takeItem(i);
    }
}

void TfrmItemIDSelection::AddAll()
{
    // Cleared first, so the selection becomes exactly the item list in its order, with no row
    // twice.
    lstSelectedItems->clear();
    for (int i = 0; i < lstItems->count(); ++i)
        lstSelectedItems->addItem(lstItems->item(i)->clone());
}

void TfrmItemIDSelection::RemoveAll()
{
    lstSelectedItems->clear();
}

void TfrmItemIDSelection::btnOKClick()
{
    // The chosen entries pass from the picker's keeping into the result list. Looked up by
    // address, not searched for: a search per entry made OK on 100,000 chosen rows take seconds.
    QHash<const TInventoryItem*, std::size_t> place;
    // Maps each owned item's address to its index in m_items, so each selection row finds its
    // owner in one lookup.
    place.reserve(qsizetype(m_items.size()));
    for (std::size_t i = 0; i < m_items.size(); ++i)
        place.insert(m_items[i].get(), i);
    for (int i = 0; i < lstSelectedItems->count(); ++i) {
        const auto owned = place.constFind(itemOf(lstSelectedItems->item(i)));
        // A null entry was already released for an earlier row pointing to the same item, so no
        // item goes into the result twice. For example, rows pointing to items 2 and 0 give a
        // result of item 2 then item 0, and m_items[2] and m_items[0] become null; the other items
        // are freed with the picker.
        if (owned != place.cend() && m_items[*owned])
            m_result->Add(m_items[*owned].release());
    }
    m_cancelled = false;
    accept();
}

void TfrmItemIDSelection::btnCancelClick()
{
    // The old result list is freed by PickedItemsDeleter and replaced by an empty one.
    m_result.reset(new TInventoryItems);
    m_cancelled = true;
    reject();
}

PickedItems TfrmItemIDSelection::takeResult()
{
    // The picker keeps a fresh empty list, so a second call returns an empty one.
    return std::exchange(m_result, PickedItems(new TInventoryItems));
}

bool TfrmItemIDSelection::eventFilter(QObject* watched, QEvent* event)
{
    // Acts only on resizes of m_panels; every event is still passed on.
    if (watched == m_panels && event->type() == QEvent::Resize)
        placePanels();
    return QDialog::eventFilter(watched, event);
}

// The two lists share the width the buttons leave, the item list taking the rounded half less
// one pixel.
void TfrmItemIDSelection::placePanels()
{
    const int height = m_panels->height();
    const int rest = m_panels->width() - ControlsWidth;
    // With m_panels 640 wide, rest is 488 and itemsWidth is 244 - 1 = 243. The buttons then span
    // 243 to 395 and the selection panel gets 488 - 243 - 1 = 244, which leaves 1 pixel free at
    // the right. At 641 wide the half, 244.5, rounds up to 245.
    const int itemsWidth = int(std::lround(rest / 2.0)) - 1;
    panItems->setGeometry(0, 0, itemsWidth, height);
    panControls->setGeometry(itemsWidth, 0, ControlsWidth, height);
    PanSelection->setGeometry(itemsWidth + ControlsWidth, 0, rest - itemsWidth - 1, height);
}

PickedItems SelectProducts(QWidget* appWindow, bool& Cancelled)
{
    return runPicker(appWindow, Cancelled, &TfrmItemIDSelection::LoadProducts);
}

PickedItems SelectMachines(QWidget* appWindow, bool& Cancelled)
{
    return runPicker(appWindow, Cancelled, &TfrmItemIDSelection::LoadMachines);
}

PickedItems SelectParts(QWidget* appWindow, bool& Cancelled)
{
    return runPicker(appWindow, Cancelled, &TfrmItemIDSelection::LoadParts);
}

PickedItems SelectVendors(QWidget* appWindow, bool& Cancelled)
{
    return runPicker(appWindow, Cancelled, &TfrmItemIDSelection::LoadVendors);
}
