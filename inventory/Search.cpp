#include "Search.h"

#include "Data.h"
#include "SearchValue.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "data/QueryDataset.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "ui/DateBox.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/ScreenPlacement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <span>

const QString TfrmSearch::NoMatchMessage = QStringLiteral("No matching records were found");
const QString TfrmSearch::NoMoreMessage = QStringLiteral("No more matching records were found");
const QString TfrmSearch::HitGoneMessage =
    QStringLiteral("The record found is no longer in the inventory: another user may have "
                   "changed or deleted it.");

namespace {
// How a field is searched.
enum class Match
{
    Column,     // the column, exactly or as a part
    Notes,      // a case-sensitive part of the notes, whatever the partial-match box says
    ProductName // installations whose product's name matches
};

struct SearchField
{
    const char* entry;  // in "In field"
    const char* column; // the table's column
    Match match = Match::Column;
};

struct SearchTable
{
    const char* entry; // in "Search"
    const char* table; // any spelling the table definitions resolve
    const char* key;
    std::span<const SearchField> fields; // sorted by entry, as the list shows them
};

constexpr SearchField PartFields[] = {
    {"Description", "Description"},
    {"Make", "Make"},
    {"Model", "Model"},
    {"Notes", "Notes", Match::Notes},
    {"Purchase Date", "Purchase Date"},
    {"Serial Number", "Serial Number"},
    {"Warranty Details", "Warranty Details"},
};
constexpr SearchField ComputerFields[] = {
    {"Description", "Description"},
    {"Desk/User", "Desk/User"},
    {"Location", "Location"},
    {"Make", "Make"},
    {"Model", "Model"},
    {"Name", "Name"},
    {"Notes", "Notes", Match::Notes},
    {"Purchase Date", "Purchase Date"},
    {"Serial Number", "Serial Number"},
};
constexpr SearchField InstallationFields[] = {
    {"Notes", "Notes", Match::Notes},
    {"Software Product", "ProductName", Match::ProductName},
};
constexpr SearchField MediaFields[] = {
    {"Licences", "Licenses"},
    {"Media Type", "Media"},
    {"Notes", "Notes", Match::Notes},
    {"Serial Number", "SerialNo"},
};
constexpr SearchField ProductFields[] = {
    {"Notes", "Notes", Match::Notes}, {"Platform", "Platform"}, {"Product Name", "ProductName"},
    {"Publisher", "Publisher"},       {"Version", "Version"},
};
constexpr SearchField VendorFields[] = {
    {"Contact", "Contact"},
    {"E-mail", "E-mail"},
    {"Fax", "Fax"},
    {"Notes", "Notes", Match::Notes},
    {"Organisation", "Organisation"},
    {"Phone", "Phone"},
    {"Physical Address", "Physical Address"},
    {"Postal Address", "Postal Address"},
};

constexpr SearchTable Tables[TfrmSearch::TableCount] = {
    {"Components and Spare Parts", "Components", "ID", PartFields},
    {"Computers", "Computers", "ID", ComputerFields},
    {"Installed Software", "InstalledSoftware", "ID", InstallationFields},
    {"Software Media", "Tessimede", "MediaID", MediaFields},
    {"Software Products", "Tessivar", "ProductID", ProductFields},
    {"Vendors", "Vendors", "ID", VendorFields},
};

// Installations are found through the names of their products.
constexpr const char* ProductTable = "Tessivar";
constexpr const char* ProductKey = "ProductID";

const QString TextParameter = QStringLiteral(":Text");

const SearchField* fieldAt(int tableIndex, int fieldIndex)
{
    if (tableIndex < 0 || tableIndex >= TfrmSearch::TableCount || fieldIndex < 0 ||
        fieldIndex >= int(Tables[tableIndex].fields.size()))
        return nullptr;
    return &Tables[tableIndex].fields[fieldIndex];
}

// The value an exact match compares the field with. Throws AppError for text the field's type
// cannot hold, naming the text.
QVariant exactValue(const FieldDef& field, const QString& text)
{
    switch (field.type) {
    case FieldType::Date:
        return SearchValue::date(text);
    case FieldType::Autoincrement:
    case FieldType::LongInteger:
        return SearchValue::wholeNumber(text);
    default:
        return text;
    }
}

bool hasIndexOn(const TableDef& table, const QString& column)
{
    return std::any_of(table.indexes.begin(), table.indexes.end(),
                       [&](const IndexDef& index) { return index.field == column; });
}

struct Statement
{
    QString sql;
    QHash<QString, QVariant> parameters;
};

// A stored date (ISO "yyyy-MM-dd" text) as the date boxes show it (pattern "dd/MM/yyyy"), built
// from the parts of the stored text, as both engines can; the pattern's other characters are
// bound as values.
QString shownDate(const QString& column, const QString& boxFormat, Statement& statement)
{
    static const std::pair<QLatin1String, QLatin1String> fields[] = {
        {QLatin1String("dd"), QLatin1String("substr(%1, 9, 2)")},
        {QLatin1String("MM"), QLatin1String("substr(%1, 6, 2)")},
        {QLatin1String("yyyy"), QLatin1String("substr(%1, 1, 4)")},
    };
    QStringList parts;
    QString literal;
    const auto endLiteral = [&] {
        if (literal.isEmpty())
            return;
        const QString name = QStringLiteral(":DateText%1").arg(statement.parameters.size());
        statement.parameters.insert(name, literal);
        parts << name;
        literal.clear();
    };
    for (qsizetype at = 0; at < boxFormat.size();) {
        const auto field = std::find_if(std::begin(fields), std::end(fields), [&](const auto& f) {
            return QStringView(boxFormat).mid(at).startsWith(f.first);
        });
        if (field != std::end(fields)) {
            endLiteral();
            parts << QString(field->second).arg(column);
            at += field->first.size();
        } else {
            literal += boxFormat.at(at++);
        }
    }
    endLiteral();
    return parts.isEmpty()
               ? QStringLiteral("''")
               : QLatin1Char('(') + parts.join(QLatin1String(" || ")) + QLatin1Char(')');
}

// The condition a column matches the text by; its values go to the statement's parameters.
QString matchCondition(const TableDef& table, const QString& column, bool partial,
                       const QString& text, SqlEngine engine, Statement& statement)
{
    const FieldDef* field = table.field(column);
    if (!field)
        throw AppError(QStringLiteral("The table %1 has no field %2.").arg(table.name(), column));
    const QString c = SchemaBuilder::quoted(column);
    if (partial) {
        // '%' and '_' typed by the user stay wildcards; letter case is ignored.
        statement.parameters.insert(TextParameter, QLatin1Char('%') + text + QLatin1Char('%'));
        // A part of a date is a part of the date as the boxes show it, not of the stored ISO
        // text.
        const QString matched =
            field->type == FieldType::Date ? shownDate(c, DateBox::standardFormat(), statement) : c;
        return SchemaBuilder::likeMatch(matched, TextParameter, engine);
    }
    statement.parameters.insert(TextParameter, exactValue(*field, text));
    if (field->type == FieldType::Alpha && hasIndexOn(table, column)) {
        // The index compares without case: it narrows the rows, the second term keeps the
        // match exact.
        return QStringLiteral("%1 = %2 AND %3 = %4")
            .arg(SchemaBuilder::orderTerm(*field, engine),
                 SchemaBuilder::comparedValue(*field, TextParameter, engine), c, TextParameter);
    }
    return c + QLatin1String(" = ") + TextParameter;
}

Statement searchStatement(int tableIndex, int fieldIndex, bool partial, const QString& text,
                          SqlEngine engine)
{
    const SearchTable& t = Tables[tableIndex];
    const SearchField& f = t.fields[fieldIndex];
    const TableDef& table = InventoryTable(QString::fromLatin1(t.table));
    const QString column = QString::fromLatin1(f.column);
    Statement statement;
    QString condition;
    switch (f.match) {
    case Match::Notes:
        // Notes are searched with their letter case. Every note holds the empty text (which
        // would be bound as NULL, the store's blank).
        if (text.isEmpty()) {
            condition = SchemaBuilder::quoted(column) + QLatin1String(" IS NOT NULL");
            break;
        }
        condition =
            SchemaBuilder::containsText(SchemaBuilder::quoted(column), TextParameter, engine);
        statement.parameters.insert(TextParameter, text);
        break;
    case Match::ProductName: {
        const TableDef& products = InventoryTable(QString::fromLatin1(ProductTable));
        const QString key = SchemaBuilder::quoted(QString::fromLatin1(ProductKey));
        condition = QStringLiteral("%1 IN (SELECT %1 FROM %2 WHERE %3)")
                        .arg(key, SchemaBuilder::quoted(products.name()),
                             matchCondition(products, column, partial, text, engine, statement));
        break;
    }
    case Match::Column:
        condition = matchCondition(table, column, partial, text, engine, statement);
        break;
    }
    // Ordered by key, so Find and Find Next step through the hits the same way every time.
    statement.sql = QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY %3")
                        .arg(SchemaBuilder::quoted(table.name()), condition,
                             SchemaBuilder::quoted(QString::fromLatin1(t.key)));
    return statement;
}
} // namespace

TfrmSearch::TfrmSearch(TmodMain* data, QWidget* parent)
    : QDialog(parent), m_data(data), m_qrySearch(new QueryDataset(this))
{
    if (!data)
        throw AppError(QStringLiteral("The find window needs the data module."));
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Find"));
    // Its height is fixed: no maximise button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    m_qrySearch->setObjectName(QStringLiteral("qrySearch"));
    createControls();

    setMinimumWidth(333);
    resize(qMax(333, sizeHint().width()), sizeHint().height());
    setFixedHeight(sizeHint().height());
    ScreenPlacement::centre(*this);

    new FormStorage(this, QStringLiteral("Search"), {QStringLiteral("chkPartialOK.Checked")});
    HelpService::setContext(this, HelpContext);
    HelpService::installF1(this);
    updateButtons();
}

TfrmSearch::~TfrmSearch()
{
    // The query holds statements of the data module's connection.
    closeSearch();
}

void TfrmSearch::createControls()
{
    m_cboDatabase = new QComboBox;
    m_cboDatabase->setObjectName(QStringLiteral("cboDatabase"));
    for (const SearchTable& t : Tables)
        m_cboDatabase->addItem(QString::fromUtf8(t.entry));
    m_cboSearchField = new QComboBox;
    m_cboSearchField->setObjectName(QStringLiteral("cboSearchField"));
    m_ebSearch = new QLineEdit;
    m_ebSearch->setObjectName(QStringLiteral("ebSearch"));
    m_chkPartialOK = new QCheckBox(QStringLiteral("Partial match OK"));
    m_chkPartialOK->setObjectName(QStringLiteral("chkPartialOK"));

    auto* grid = new QGridLayout;
    const auto row = [grid](int at, const char* name, const QString& caption, QWidget* control) {
        auto* label = new QLabel(caption);
        label->setObjectName(QString::fromLatin1(name));
        label->setBuddy(control);
        grid->addWidget(label, at, 0);
        grid->addWidget(control, at, 1);
    };
    row(0, "lblDatabase", QStringLiteral("Search"), m_cboDatabase);
    row(1, "lblSearchField", QStringLiteral("In field"), m_cboSearchField);
    row(2, "lblSearch", QStringLiteral("Search for"), m_ebSearch);
    grid->addWidget(m_chkPartialOK, 3, 1);
    grid->setColumnStretch(1, 1);

    const auto button = [this](const char* name, const QString& caption, void (TfrmSearch::*fn)()) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, guarded([this, fn] { (this->*fn)(); }));
        return b;
    };
    m_btnFind = button("btnFind", QStringLiteral("Find"), &TfrmSearch::FindFirst);
    m_btnFindNext = button("btnFindNext", QStringLiteral("Find Next"), &TfrmSearch::FindNext);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnFind);
    buttons->addWidget(m_btnFindNext);
    buttons->addWidget(button("btnCancel", QStringLiteral("Cancel"), &TfrmSearch::Cancel));
    buttons->addWidget(button("btnHelp", QStringLiteral("Help"), &TfrmSearch::btnHelpClick));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    // Only the user's choice runs the handlers: a preset selects its field without them, so
    // the partial-match box keeps its state.
    connect(m_cboDatabase, &QComboBox::activated, this, guarded([this] { SearchItemChange(); }));
    connect(m_cboSearchField, &QComboBox::activated, this, guarded([this] { FieldChange(); }));
    connect(m_cboSearchField, &QComboBox::currentIndexChanged, this, &TfrmSearch::updateButtons);
}

QString TfrmSearch::TableName(int tableIndex)
{
    if (tableIndex < 0 || tableIndex >= TableCount)
        return {};
    return InventoryTable(QString::fromLatin1(Tables[tableIndex].table)).name();
}

QString TfrmSearch::KeyFieldOf(int tableIndex)
{
    if (tableIndex < 0 || tableIndex >= TableCount)
        return {};
    return QString::fromLatin1(Tables[tableIndex].key);
}

QStringList TfrmSearch::fieldEntries(int tableIndex)
{
    QStringList entries;
    if (tableIndex >= 0 && tableIndex < TableCount) {
        for (const SearchField& f : Tables[tableIndex].fields)
            entries << QString::fromUtf8(f.entry);
    }
    return entries;
}

QString TfrmSearch::ColumnName(int tableIndex, int fieldIndex)
{
    const SearchField* f = fieldAt(tableIndex, fieldIndex);
    return f ? QString::fromLatin1(f->column) : QString();
}

int TfrmSearch::fieldIndexOf(int tableIndex, const QString& entry)
{
    return int(fieldEntries(tableIndex).indexOf(entry));
}

void TfrmSearch::SetTargetPages(FoundHitView* target)
{
    m_target = target;
    m_targetAlive = dynamic_cast<QObject*>(target);
}

void TfrmSearch::ShowFor(int tableIndex, int fieldIndex, FoundHitView* target)
{
    SetTargetPages(target);
    m_cboDatabase->setCurrentIndex(tableIndex);
    SearchItemChange();
    m_cboSearchField->setCurrentIndex(fieldIndex);
    show();
    raise();
    activateWindow();
}

void TfrmSearch::SearchItemChange()
{
    m_cboSearchField->clear();
    m_cboSearchField->addItems(fieldEntries(m_cboDatabase->currentIndex()));
    m_cboSearchField->setCurrentIndex(-1);
}

void TfrmSearch::FieldChange()
{
    const bool notes = m_cboSearchField->currentText() == QLatin1String("Notes");
    if (notes)
        m_chkPartialOK->setChecked(true);
    m_chkPartialOK->setEnabled(!notes);
}

void TfrmSearch::updateButtons()
{
    const bool fieldChosen = m_cboSearchField->currentIndex() >= 0;
    m_btnFind->setEnabled(fieldChosen);
    m_btnFindNext->setEnabled(fieldChosen);
}

void TfrmSearch::Cancel()
{
    hide();
}

void TfrmSearch::btnHelpClick()
{
    HelpService::instance().showContext(HelpContext);
}

void TfrmSearch::closeSearch()
{
    m_qrySearch->close();
    m_qrySearch->setConnection(nullptr);
    m_pastEnd = false;
}

void TfrmSearch::FindFirst()
{
    closeSearch();
    m_searchedTable = m_cboDatabase->currentIndex();
    const int fieldIndex = m_cboSearchField->currentIndex();
    if (!fieldAt(m_searchedTable, fieldIndex))
        return;
    const QString text = m_ebSearch->text();
    // No field holds the empty text (a blank is stored as no value), so an exact search for it
    // has no hit; a partial one matches every row whose field holds something.
    if (text.isEmpty() && !m_chkPartialOK->isChecked()) {
        ShowMsg(NoMatchMessage, false);
        return;
    }
    openSearch(m_searchedTable, fieldIndex, text);
    GotoFoundRecord();
}

void TfrmSearch::openSearch(int tableIndex, int fieldIndex, const QString& text)
{
    DatabaseConnection* connection = m_data->connection();
    if (!connection)
        throw AppError(QStringLiteral("The database is not open."));
    const Statement statement = searchStatement(tableIndex, fieldIndex, m_chkPartialOK->isChecked(),
                                                text, connection->engine());
    m_qrySearch->setConnection(connection);
    // Hits are shown one at a time. On SQLite, Find reads the first and whether another follows
    // (two hits, in one statement), and Find Next reads on two at a time: a search with few hits
    // among many rows otherwise read on through the whole table for a block's worth before the
    // first could be shown. A server plans each read afresh and scans the table for a few hits
    // as soon as for many, so there the search reads a block at a time.
    m_qrySearch->setBlockSize(connection->onServer() ? Dataset::DefaultBlockSize : 2);
    m_qrySearch->setTable(InventoryTable(TableName(tableIndex)), false);
    m_qrySearch->setSql(statement.sql);
    for (auto p = statement.parameters.cbegin(); p != statement.parameters.cend(); ++p)
        m_qrySearch->setParameter(p.key(), p.value());
    try {
        m_qrySearch->open();
    } catch (...) {
        m_qrySearch->setConnection(nullptr);
        throw;
    }
}

void TfrmSearch::FindNext()
{
    if (!m_qrySearch->isActive()) {
        FindFirst();
        return;
    }
    if (!m_pastEnd) {
        const int before = m_qrySearch->currentRow();
        m_qrySearch->next();
        m_pastEnd = m_qrySearch->currentRow() == before;
    }
    GotoFoundRecord();
}

void TfrmSearch::GotoFoundRecord()
{
    if (!m_qrySearch->isActive())
        return;
    if (m_qrySearch->isEmpty()) {
        ShowMsg(NoMatchMessage, false);
        return;
    }
    if (m_pastEnd) {
        ShowMsg(NoMoreMessage, false);
        return;
    }
    showHit();
}

// A list another program changed since it was read may not hold the hit yet: it is read again
// once before the hit counts as gone.
bool TfrmSearch::locateHit(Dataset* dataset, const char* field, const QVariant& key, bool reopen)
{
    const QString name = QString::fromLatin1(field);
    if (dataset->locate(name, key))
        return true;
    if (reopen) {
        dataset->close();
        dataset->open();
    } else {
        dataset->refresh();
    }
    return dataset->locate(name, key);
}

void TfrmSearch::showHit()
{
    TmodMain& d = *m_data;
    const auto hit = [this](const char* field) {
        return m_qrySearch->value(QString::fromLatin1(field));
    };
    using Place = FoundHitView::Place;
    Place place = Place::Machine;
    bool found = false;
    switch (m_searchedTable) {
    case ComponentsAndSpareParts:
        if (hit("ComputerID").toInt() < 0) {
            place = Place::SparePart;
            found = locateHit(d.qryParts, "ID", hit("ID"), true);
        } else {
            place = Place::MachinePart;
            found = locateHit(d.tblComputers, "ID", hit("ComputerID"), false) &&
                    locateHit(d.tblComponents, "ID", hit("ID"), false);
        }
        break;
    case Computers:
        found = locateHit(d.tblComputers, "ID", hit("ID"), false);
        break;
    case InstalledSoftware:
        place = Place::Installation;
        found = locateHit(d.tblComputers, "ID", hit("ComputerID"), false) &&
                locateHit(d.tblInstallations, "ID", hit("ID"), false);
        break;
    case SoftwareMedia:
        place = Place::Medium;
        found = locateHit(d.tblProducts, "ProductID", hit("ProductID"), false) &&
                locateHit(d.tblMedia, "MediaID", hit("MediaID"), false);
        break;
    case SoftwareProducts:
        place = Place::Product;
        found = locateHit(d.tblProducts, "ProductID", hit("ProductID"), false);
        break;
    case Vendors:
        place = Place::Vendor;
        found = locateHit(d.tblVendors, "ID", hit("ID"), false);
        break;
    default:
        return;
    }
    if (!found) {
        ShowMsg(HitGoneMessage, false);
        return;
    }
    if (m_target && m_targetAlive)
        m_target->showFoundHit(place);
}

void TfrmSearch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_ebSearch->setFocus();
}
