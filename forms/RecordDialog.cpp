/*
 * Runs an add or edit dialog built from a RecordDialogSpec. The constructor lays out one captioned
 * control per field, fills lookup and suggestion lists from the database, and wires fields that
 * are enabled, shown or defaulted by another field. In Edit mode a one-row TableDataset holds the
 * record: editWithId locates the row and shows its columns, and ok() checks required fields, reads
 * every control through readAll and posts the row; otherwise ok() passes the values to store(),
 * which here only refuses. read, display, isEmpty and onChange switch on FieldKind and cast the
 * control to the widget class of that kind, so each kind must keep the control class FormControls
 * makes for it.
 */
#include "RecordDialog.h"

#include "FormControls.h"
#include "InventoryDatabase.h"
#include "StretchScroll.h"
#include "TableDefinitions.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "data/TableDataset.h"
#include "db/DatabaseConnection.h"
#include "db/SchemaBuilder.h"
#include "ui/AccessibleName.h"
#include "ui/DateBox.h"
#include "ui/DialogKeys.h"
#include "ui/ErrorGuard.h"
#include "ui/FormStorage.h"
#include "ui/HelpService.h"
#include "ui/LookupBox.h"
#include "ui/ScreenPlacement.h"
#include "ui/SuggestBox.h"
#include "ui/WholeNumberBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace {

using SchemaBuilder::quoted;

// The table of a lookup, once its key and shown columns are known to be there.
const TableDef& lookupTable(const LookupDescriptor& lookup)
{
    // Both columns are checked up front, so a spec naming a missing column fails with a readable
    // AppError rather than inside the SQL.
    const TableDef& table = InventoryTable(lookup.table);
    for (const QString& column : {lookup.keyColumn, lookup.shownColumn}) {
        if (!table.field(column))
            throw AppError(
                QStringLiteral("The table %1 has no field \"%2\".").arg(table.name(), column));
    }
    return table;
}

} // namespace

RecordDialog::RecordDialog(const RecordDialogSpec& spec, Mode mode, QWidget* parent)
    : QDialog(parent), m_spec(spec), m_mode(mode)
{
    setObjectName(spec.name);
    setWindowTitle(spec.caption);
    // CaptionOnly keeps the title bar but drops the system menu and the close, minimise and
    // maximise buttons that the other style gets.
    if (spec.titleBar == RecordDialogSpec::TitleBar::CaptionOnly)
        setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    else
        setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                       Qt::WindowCloseButtonHint);
    // The controls must exist before the lookups, suggestions and links below find them by name.
    buildWindow();

    // Only Edit mode gets a dataset; m_row stays null otherwise, which cancel() checks.
    if (mode == Mode::Edit) {
        m_row = std::make_unique<TableDataset>();
        m_row->setConnection(&database());
        m_row->setTable(InventoryTable(m_spec.table));
    }
    reloadLookups();
    fillSuggestions();
    linkDependencies();

    std::function<void()> confirm = [this] { ok(); };
    // When Enter doesn't confirm, DialogKeys gets a function that does nothing, so Enter never
    // closes the dialog.
    if (!m_spec.enterConfirms)
        confirm = [] {};
    DialogKeys::install(this, confirm, [this] { cancel(); });
    if (m_spec.f1Context > 0)
        HelpService::setContext(this, m_spec.f1Context);
    HelpService::installF1(this);
    if (!m_spec.storageSection.isEmpty())
        new FormStorage(this, m_spec.storageSection);
}

RecordDialog::~RecordDialog()
{
    // The dataset reads through the connection, so it goes first.
    m_row.reset();
}

void RecordDialog::buildWindow()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    m_scroll = new TStretchScroll(this);
    m_scroll->setObjectName(QStringLiteral("ssMain"));
    auto* grid = new QGridLayout(m_scroll->content());
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    // Column 1 (the controls) takes all spare width; the caption column keeps its natural width.
    grid->setColumnStretch(1, 1);

    int row = 0;
    if (!m_spec.heading.isEmpty()) {
        auto* heading = new QLabel(m_spec.heading);
        heading->setObjectName(QStringLiteral("lblHeading"));
        heading->setWordWrap(true);
        grid->addWidget(heading, row++, 0, 1, 2);
    }
    for (const FieldDescriptor& field : m_spec.fields) {
        QWidget* input = buildControl(field);
        // A LabelAbove field takes two grid rows: the caption across both columns, then the
        // control across both.
        const bool above = field.has(LabelAbove);
        // A check box carries its own text, so it gets no caption and no m_labels entry;
        // setFieldEnabled and setFieldShown allow for the missing label.
        if (field.kind != FieldKind::Check) {
            const bool tall = field.kind == FieldKind::Memo;
            QLabel* label = FormControls::label(field, input);
            m_labels.insert(field.control, label);
            if (above)
                grid->addWidget(label, row++, 0, 1, 2, Qt::AlignLeft | Qt::AlignBottom);
            else
                grid->addWidget(label, row, 0,
                                tall ? Qt::AlignLeft | Qt::AlignTop
                                     : Qt::AlignLeft | Qt::AlignVCenter);
            // A field without a caption answers the question above the fields.
            if (field.label.isEmpty())
                AccessibleName::set(input, m_spec.heading);
        }
        // m_cells keeps the outer widget (the row with its button, or the control itself), so
        // hiding a field hides its button too.
        QWidget* cell = withButton(field, input);
        m_cells.insert(field.control, cell);
        if (above)
            grid->addWidget(cell, row, 0, 1, 2);
        else
            grid->addWidget(cell, row, 1);
        ++row;
    }

    QWidget* stretched = m_spec.stretchControl.isEmpty() ? nullptr : control(m_spec.stretchControl);
    // Other memos (addresses) keep a few lines; the stretched one takes the height left.
    for (const FieldDescriptor& field : m_spec.fields) {
        QWidget* memo = control(field.control);
        if (field.kind == FieldKind::Memo && memo != stretched)
            memo->setFixedHeight(FormControls::memoHeight(memo, 4));
    }
    // The Part-sized minimum would cut into Qt's taller rows: the range is at least what the
    // rows need with the memo at its least height.
    const int needed = grid->minimumSize().height();
    m_scroll->setStretchBorder(grid->contentsMargins().bottom());
    // The larger of the two wins: a spec range of 300 with rows needing 340 gives 340.
    m_scroll->setMinVertRange(std::max(m_spec.minVertRange, needed));
    m_scroll->setStretchControl(stretched);
    outer->addWidget(m_scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    const auto addButton = [&](const char* name, const QString& caption) {
        auto* button = new QPushButton(caption);
        button->setObjectName(QLatin1String(name));
        // Not auto-default, so a button that has focus doesn't become the one Enter presses.
        button->setAutoDefault(false);
        // Full width while there is room; narrower rather than cut off at the least width.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        buttons->addWidget(button);
        return button;
    };
    QPushButton* btnOK = addButton("btnOK", QStringLiteral("OK"));
    QPushButton* btnCancel = addButton("btnCancel", QStringLiteral("Cancel"));
    QPushButton* btnHelp = addButton("btnHelp", QStringLiteral("Help"));
    outer->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, guarded([this] { ok(); }));
    connect(btnCancel, &QPushButton::clicked, this, guarded([this] { cancel(); }));
    connect(btnHelp, &QPushButton::clicked, this,
            guarded([this] { HelpService::instance().showContext(m_spec.helpContext); }));

    if (m_spec.minimumWidth > 0)
        setMinimumWidth(m_spec.minimumWidth);
    if (m_spec.minimumHeight > 0)
        setMinimumHeight(m_spec.minimumHeight);
    // At least 440, the spec's minimum, and the grid's need plus 40: a grid needing 500 gives 540.
    const int width = std::max({440, m_spec.minimumWidth, grid->minimumSize().width() + 40});
    // The scroll range, the button row and the layout spacing, plus 96 pixels of slack.
    const int height =
        m_scroll->minVertRange() + btnOK->sizeHint().height() + outer->spacing() + 16 + 80;
    resize(width, height);
    // Centred on the parent's screen when there is a parent, otherwise on the default screen
    // chosen by ScreenPlacement.
    ScreenPlacement::centre(*this, parentWidget() ? parentWidget()->screen() : nullptr);
}

QWidget* RecordDialog::buildControl(const FieldDescriptor& field)
{
    // Every box of a text column stops at the column's size, as the detail panels' boxes do.
    int maxLength = 0;
    // Read-only fields and fields without a column get no limit; of the others, only Alpha columns
    // pass their size, and a column the table lacks gives no limit.
    if (!m_spec.table.isEmpty() && !field.column.isEmpty() && !field.has(ReadOnly)) {
        const FieldDef* def = InventoryTable(m_spec.table).field(field.column);
        if (def && def->type == FieldType::Alpha)
            maxLength = def->size;
    }
    return FormControls::create(field, maxLength);
}

QWidget* RecordDialog::withButton(const FieldDescriptor& field, QWidget* input)
{
    // A date field always gets a row, even without a button, so the date box keeps its own width
    // instead of stretching across column 1.
    const bool dateLike = field.kind == FieldKind::Date;
    if (field.button.isEmpty() && !dateLike)
        return input;
    auto* row = new QWidget;
    // Spare height goes to the stretched memo, never to a row of boxes.
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (field.button.isEmpty()) {
        // A date box keeps its own width; the row takes the rest.
        layout->addWidget(input);
        layout->addStretch(1);
        return row;
    }
    auto* button = new QToolButton;
    button->setObjectName(field.button);
    button->setToolTip(field.buttonHint);
    button->setAutoRaise(true);
    // Side buttons are clicked, never tabbed to, as the small flat buttons they stand for.
    button->setFocusPolicy(Qt::NoFocus);
    // As tall as the box beside it, so its row is no taller than the others.
    const int side = input->sizeHint().height();
    // Square at the box's height: a box 24 pixels high gets a 24x24 button.
    button->setFixedSize(side, side);
    // A lookup gets a bold "+" before the box that runs the field's addRow function; otherwise the
    // button comes after the box and clears the date.
    if (field.kind == FieldKind::Lookup) {
        button->setText(QStringLiteral("+"));
        QFont bold = button->font();
        bold.setBold(true);
        button->setFont(bold);
        connect(button, &QToolButton::clicked, this,
                guarded([this, add = field.addRow] { addRow(add); }));
        layout->addWidget(button);
        layout->addWidget(input, 1);
    } else {
        button->setIcon(style()->standardIcon(QStyle::SP_LineEditClearButton));
        auto* date = qobject_cast<DateBox*>(input);
        connect(button, &QToolButton::clicked, this, [date] { date->clear(); });
        layout->addWidget(input);
        layout->addWidget(button);
        layout->addStretch(1);
    }
    return row;
}

DatabaseConnection& RecordDialog::database()
{
    // Opened on first use and kept from then on; the dataset and every query of the dialog share
    // this one connection.
    if (!m_db)
        m_db = InventoryDatabase::open(GetNetworkDirectory());
    return *m_db;
}

// Builds one list per distinct LookupDescriptor, so fields sharing a descriptor share one model
// and the table is read once.
void RecordDialog::reloadLookups()
{
    QHash<const LookupDescriptor*, QStandardItemModel*> lists;
    for (const FieldDescriptor& field : m_spec.fields) {
        if (field.kind != FieldKind::Lookup)
            continue;
        // The reference into the hash is null the first time a descriptor is seen; filling it
        // stores the new model in place.
        QStandardItemModel*& rows = lists[field.lookup];
        if (!rows)
            rows = readLookup(*field.lookup);
        // Column 0 of the model holds the key and column 1 the shown text.
        control<LookupBox>(field.control)->setLookupModel(rows, 0, 1);
    }
    // The lists of the previous load are released only after every box has been given its new one.
    for (QStandardItemModel* old : std::as_const(m_lookupLists))
        old->deleteLater();
    m_lookupLists = lists.values();
}

// Reads the key and shown column of every row, ordered by the shown column and then the key, into
// a two-column model owned by the dialog.
QStandardItemModel* RecordDialog::readLookup(const LookupDescriptor& lookup)
{
    const TableDef& table = lookupTable(lookup);
    auto* rows = new QStandardItemModel(0, 2, this);
    rows->setHorizontalHeaderLabels({lookup.keyColumn, lookup.shownColumn});
    QString where;
    QVariantList binds;
    // excludedKeys is keyed by descriptor address, so only this exact descriptor object drops its
    // key.
    if (m_spec.excludedKeys.contains(&lookup)) {
        where = QStringLiteral(" WHERE %1 <> ?").arg(quoted(lookup.keyColumn));
        binds << m_spec.excludedKeys.value(&lookup);
    }
    DatabaseConnection& db = database();
    QSqlQuery query = db.select(
        QStringLiteral("SELECT %1, %2 FROM %3%4 ORDER BY %5, %1")
            .arg(quoted(lookup.keyColumn), quoted(lookup.shownColumn), quoted(table.name()), where,
                 SchemaBuilder::orderedTerm(*table.field(lookup.shownColumn), db.engine())),
        binds, QStringLiteral("Reading the list of %1").arg(table.name()));
    while (DatabaseConnection::next(query,
                                    QStringLiteral("Reading the list of %1").arg(table.name()))) {
        auto* key = new QStandardItem;
        // The key is stored as an int rather than text.
        key->setData(query.value(0).toInt(), Qt::DisplayRole);
        rows->appendRow({key, new QStandardItem(query.value(1).toString())});
    }
    return rows;
}

void RecordDialog::fillSuggestions()
{
    const bool any =
        std::any_of(m_spec.fields.cbegin(), m_spec.fields.cend(), [](const FieldDescriptor& f) {
            return f.kind == FieldKind::Suggest && !f.column.isEmpty();
        });
    // No database work happens when no Suggest field has a column, or when the spec's lookupsOn
    // hook returns false.
    if (!any || (m_spec.lookupsOn && !m_spec.lookupsOn()))
        return;
    const TableDef& table = InventoryTable(m_spec.table);
    for (const FieldDescriptor& field : m_spec.fields) {
        if (field.kind != FieldKind::Suggest || field.column.isEmpty())
            continue;
        if (!table.field(field.column))
            throw AppError(QStringLiteral("The table %1 has no field \"%2\".")
                               .arg(table.name(), field.column));
        QStringList values;
        DatabaseConnection& db = database();
        // Grouped rather than DISTINCT: the server orders DISTINCT rows only by what they
        // select, not by the lowered term.
        QSqlQuery query = db.select(
            QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL GROUP BY %1 ORDER BY %3")
                .arg(quoted(field.column), quoted(table.name()),
                     SchemaBuilder::orderTerm(*table.field(field.column), db.engine())),
            {}, QStringLiteral("Reading the suggestions for %1").arg(field.label));
        while (DatabaseConnection::next(
            query, QStringLiteral("Reading the suggestions for %1").arg(field.label)))
            values << query.value(0).toString();
        // The box gets one entry per distinct non-null value of the column.
        control<SuggestBox>(field.control)->setSuggestions(values);
    }
}

void RecordDialog::addRow(void (*add)(QWidget* parent))
{
    // A lookup without an add function does nothing.
    if (!add)
        return;
    // add runs with the dialog as parent; every list is then read again so the new row can be
    // picked.
    add(this);
    // Each box keeps what it showed: one emptied unseen would store no row.
    reloadLookups();
}

// enabledBy and shownBy make a field follow its source at once and on each change; defaultFrom
// copies the source's value into the field until the user edits the field.
void RecordDialog::linkDependencies()
{
    for (const FieldDescriptor& field : m_spec.fields) {
        if (!field.enabledBy.isEmpty())
            follow(field, field.enabledBy, &RecordDialog::setFieldEnabled);
        if (!field.shownBy.isEmpty())
            follow(field, field.shownBy, &RecordDialog::setFieldShown);
        if (!field.defaultFrom.isEmpty()) {
            const FieldDescriptor& source = fieldOf(field.defaultFrom);
            // The flags are shared because each handler holds its own copy. following ends once
            // the user edits the field, and applying marks the field's change signals raised by
            // the copy itself, so those don't end the following.
            auto following = std::make_shared<bool>(true);
            auto applying = std::make_shared<bool>(false);
            // The user's own change ends the following.
            onChange(field, [following, applying] {
                if (!*applying)
                    *following = false;
            });
            // source and field are references into m_spec.fields, so the field list must not
            // change after construction.
            onChange(source, [this, &source, &field, following, applying] {
                if (!*following)
                    return;
                *applying = true;
                ErrorGuard::run([&] { display(field, read(source)); });
                *applying = false;
            });
        }
    }
}

void RecordDialog::follow(const FieldDescriptor& field, const QString& sourceName,
                          void (RecordDialog::*apply)(const QString&, bool))
{
    const FieldDescriptor& source = fieldOf(sourceName);
    // The control name is captured by value; source stays a reference into the spec.
    const auto update = [this, &source, apply, name = field.control] {
        (this->*apply)(name, isOn(source));
    };
    onChange(source, update);
    // Run once now so the starting state matches the source before any change.
    update();
}

bool RecordDialog::isOn(const FieldDescriptor& source) const
{
    // A check box is on when checked; any other kind is on when not empty, so a Spin source is
    // always on.
    return source.kind == FieldKind::Check ? control<QCheckBox>(source.control)->isChecked()
                                           : !isEmpty(source);
}

bool RecordDialog::isHidden(const FieldDescriptor& field) const
{
    // Only shownBy can hide a field; a field without it is never hidden.
    return !field.shownBy.isEmpty() && !isOn(fieldOf(field.shownBy));
}

const FieldDescriptor& RecordDialog::fieldOf(const QString& control) const
{
    for (const FieldDescriptor& field : m_spec.fields) {
        if (field.control == control)
            return field;
    }
    // An unknown name throws, so a spec naming a missing source fails while the dialog is built.
    throw AppError(QStringLiteral("The form has no field %1.").arg(control));
}

void RecordDialog::setFieldEnabled(const QString& name, bool enabled)
{
    control(name)->setEnabled(enabled);
    // Check boxes have no label, so the label is changed only when there is one.
    if (QWidget* label = m_labels.value(name))
        label->setEnabled(enabled);
}

void RecordDialog::setFieldShown(const QString& name, bool shown)
{
    // Every field has an m_cells entry, so a known name always finds its cell.
    m_cells.value(name)->setVisible(shown);
    if (QWidget* label = m_labels.value(name))
        label->setVisible(shown);
}

// Each cast must match the widget that FormControls makes for the kind; date boxes are connected
// through QLineEdit's textChanged.
void RecordDialog::onChange(const FieldDescriptor& field, const std::function<void()>& changed)
{
    QWidget* input = control(field.control);
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Suggest:
    case FieldKind::Date:
        connect(static_cast<QLineEdit*>(input), &QLineEdit::textChanged, this, changed);
        break;
    case FieldKind::Memo:
        connect(static_cast<QPlainTextEdit*>(input), &QPlainTextEdit::textChanged, this, changed);
        break;
    case FieldKind::Lookup:
    case FieldKind::Combo:
        connect(static_cast<QComboBox*>(input), &QComboBox::currentTextChanged, this, changed);
        break;
    case FieldKind::Check:
        connect(static_cast<QCheckBox*>(input), &QCheckBox::toggled, this, changed);
        break;
    case FieldKind::Spin:
        connect(static_cast<WholeNumberBox*>(input), &WholeNumberBox::textChanged, this, changed);
        break;
    }
}

bool RecordDialog::isEmpty(const FieldDescriptor& field) const
{
    QWidget* input = control(field.control);
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Suggest:
        return static_cast<QLineEdit*>(input)->text().isEmpty();
    case FieldKind::Memo:
        return static_cast<QPlainTextEdit*>(input)->toPlainText().isEmpty();
    case FieldKind::Date:
        return static_cast<DateBox*>(input)->isBlank();
    case FieldKind::Lookup:
        return static_cast<LookupBox*>(input)->isBlank();
    case FieldKind::Combo:
        return static_cast<QComboBox*>(input)->currentText().isEmpty();
    case FieldKind::Check:
    // Check and Spin never count as empty, so a requiredMessage on them never fires and makes no
    // source of theirs off.
    case FieldKind::Spin:
        return false;
    }
    return false;
}

QVariant RecordDialog::read(const FieldDescriptor& field) const
{
    QWidget* input = control(field.control);
    // Spin is handled before the try because its range message already names the field, so it
    // skips the prefix added below.
    if (field.kind == FieldKind::Spin) {
        // What the box shows, or a refusal: never the last number that fitted.
        auto* box = static_cast<WholeNumberBox*>(input);
        if (const std::optional<int> number = box->value())
            return *number;
        input->setFocus();
        throw AppError(box->rangeMessage(field.label));
    }
    try {
        switch (field.kind) {
        case FieldKind::Text:
        case FieldKind::Suggest:
            return static_cast<QLineEdit*>(input)->text();
        case FieldKind::Memo:
            return static_cast<QPlainTextEdit*>(input)->toPlainText();
        case FieldKind::Date:
            // A blank date reads as an invalid QDate.
            return static_cast<DateBox*>(input)->date().value_or(QDate());
        case FieldKind::Lookup: {
            auto* box = static_cast<LookupBox*>(input);
            // A blank box is no row, whatever key the object or the row held: a key that
            // names no row shows blank and must not be kept unseen.
            return box->isBlank() ? -1 : box->id();
        }
        case FieldKind::Combo:
            return static_cast<QComboBox*>(input)->currentText();
        case FieldKind::Check:
            return static_cast<QCheckBox*>(input)->isChecked();
        case FieldKind::Spin:
            break; // read above
        }
    } catch (const AppError& e) {
        // Say which box, and put the user there to correct it.
        input->setFocus();
        // The field's label goes before the message: a field labelled Date gives "Date: " and then
        // the box's own text.
        throw AppError(field.label + QStringLiteral(": ") + e.message());
    }
    return QVariant();
}

void RecordDialog::display(const FieldDescriptor& field, const QVariant& value)
{
    QWidget* input = control(field.control);
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Suggest:
        static_cast<QLineEdit*>(input)->setText(value.toString());
        // Long texts show their beginning, as typed ones do.
        static_cast<QLineEdit*>(input)->setCursorPosition(0);
        break;
    case FieldKind::Memo:
        static_cast<QPlainTextEdit*>(input)->setPlainText(value.toString());
        break;
    case FieldKind::Date: {
        const QDate date = value.toDate();
        static_cast<DateBox*>(input)->setDate(date.isValid() ? std::optional<QDate>(date)
                                                             : std::nullopt);
        break;
    }
    case FieldKind::Lookup:
        // A null value becomes -1, which shows the box blank.
        static_cast<LookupBox*>(input)->setId(value.isNull() ? -1 : value.toInt());
        break;
    case FieldKind::Combo: {
        auto* combo = static_cast<QComboBox*>(input);
        // findText gives -1 for a text not in the list, which clears the selection; setEditText
        // then still puts the text into an editable combo.
        combo->setCurrentIndex(combo->findText(value.toString()));
        combo->setEditText(value.toString());
        break;
    }
    case FieldKind::Check:
        static_cast<QCheckBox*>(input)->setChecked(value.toBool());
        break;
    case FieldKind::Spin:
        static_cast<WholeNumberBox*>(input)->setValue(value.toInt());
        break;
    }
}

// What a hidden field reads as, so nothing left in its control is stored: an invalid date, -1 for
// no row, false, 0 or an empty string.
QVariant RecordDialog::emptyValue(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Date:
        return QDate();
    case FieldKind::Lookup:
        return -1;
    case FieldKind::Check:
        return false;
    case FieldKind::Spin:
        return 0;
    default:
        return QString();
    }
}

// One value per field in spec order, so index i matches m_spec.fields[i]; read-only fields give a
// null placeholder that is never written back.
RecordDialog::FieldValues RecordDialog::readAll() const
{
    FieldValues values;
    for (const FieldDescriptor& field : m_spec.fields) {
        if (field.has(ReadOnly))
            values << QVariant();
        else if (isHidden(field))
            values << emptyValue(field.kind);
        else
            values << read(field);
    }
    return values;
}

void RecordDialog::editWithId(int id)
{
    // The dialog opens only when the row still exists.
    if (locateRecord(id))
        exec();
}

bool RecordDialog::locateRecord(int id)
{
    // The dataset holds only the row with the key, so an edit never reaches another row.
    m_row->close();
    m_row->setFilter({{m_spec.keyColumn, FilterCondition::Op::Equal, id}});
    m_row->open();
    // The row is gone, so the dataset is closed again and the caller learns that nothing was
    // shown.
    if (m_row->isEmpty()) {
        m_row->close();
        ShowMsg(QStringLiteral("This %1 no longer exists: another user may have deleted it.")
                    .arg(m_spec.recordName),
                false);
        return false;
    }
    for (const FieldDescriptor& field : m_spec.fields) {
        // Only fields with a column and no ReadOnly flag are filled; all others keep what they
        // show.
        if (!field.column.isEmpty() && !field.has(ReadOnly))
            display(field, m_row->value(field.column));
    }
    // Runs only after the fields are filled from the row.
    recordLocated();
    return true;
}

QVariant RecordDialog::rowValue(const QString& column)
{
    return m_row->value(column);
}

void RecordDialog::showValue(const QString& control, const QVariant& value)
{
    display(fieldOf(control), value);
}

QString RecordDialog::shownText(const LookupDescriptor& lookup, int key)
{
    // A negative key means no row and gives an empty string without a query.
    if (key < 0)
        return QString();
    const TableDef& table = lookupTable(lookup);
    return database()
        .selectValue(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                .arg(quoted(lookup.shownColumn), quoted(table.name()), quoted(lookup.keyColumn)),
            {key}, QStringLiteral("Reading the %1 of %2").arg(lookup.shownColumn).arg(key))
        .toString();
}

void RecordDialog::showObject(const TInventoryItem& record)
{
    for (const FieldDescriptor& field : m_spec.fields) {
        // Only fields bound to a member are shown; the others keep what they show.
        if (field.member.isSet())
            display(field, field.member.get(record));
    }
}

// Writes the values into the record's members and then runs work. If a setter or work throws,
// every bound member, read-only ones included, is put back to what it held before, and the error
// goes on.
void RecordDialog::storeInto(TInventoryItem& record, const FieldValues& values,
                             const std::function<void()>& work)
{
    QList<QVariant> before;
    for (const FieldDescriptor& field : m_spec.fields)
        before << (field.member.isSet() ? field.member.get(record) : QVariant());
    const auto copy = [&](const QList<QVariant>& from, bool skipUnread) {
        for (int i = 0; i < m_spec.fields.size(); ++i) {
            const FieldDescriptor& field = m_spec.fields.at(i);
            // On the forward copy, skipUnread leaves read-only members alone, since their values
            // are only placeholders.
            if (field.member.isSet() && !(skipUnread && field.has(ReadOnly)))
                field.member.set(record, from.at(i));
        }
    };
    try {
        copy(values, true);
        work();
    } catch (...) {
        copy(before, false);
        throw;
    }
}

void RecordDialog::store(const FieldValues&)
{
    throw AppError(QStringLiteral("This dialog cannot store a new record."));
}

void RecordDialog::ok()
{
    for (const FieldDescriptor& field : m_spec.fields) {
        // The first failing field in spec order gets the message and the focus; hidden fields are
        // exempt.
        if (!field.requiredMessage.isEmpty() && !isHidden(field) && isEmpty(field)) {
            ShowMsg(field.requiredMessage, false);
            control(field.control)->setFocus();
            return;
        }
    }
    // readAll can throw AppError before anything is written, with the offending box focused.
    const FieldValues values = readAll();
    if (m_mode == Mode::Edit) {
        // Only columns of writable fields are set, then the spec's fixedValues, which win on a
        // shared column because they come last.
        m_row->edit();
        for (int i = 0; i < m_spec.fields.size(); ++i) {
            const FieldDescriptor& field = m_spec.fields.at(i);
            if (!field.column.isEmpty() && !field.has(ReadOnly))
                m_row->setValue(field.column, values.at(i));
        }
        for (const auto& [column, value] : m_spec.fixedValues)
            m_row->setValue(column, value);
        m_row->post();
    } else {
        store(values);
    }
    // Both ways out give the cancel result; see the class comment.
    done(QDialog::Rejected);
}

void RecordDialog::cancel()
{
    // m_row is null outside Edit mode.
    if (m_row)
        m_row->cancel();
    done(QDialog::Rejected);
}

void RecordDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first non-spontaneous show moves focus; shows from the window system and any later
    // show keep the user's focus.
    if (event->spontaneous() || m_focusedOnce)
        return;
    m_focusedOnce = true;
    // What the user types first goes into the first field.
    for (const FieldDescriptor& field : m_spec.fields) {
        QWidget* input = control(field.control);
        // Disabled fields and fields that take no Tab focus are passed over.
        if (input && input->isEnabled() && (input->focusPolicy() & Qt::TabFocus)) {
            input->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void RecordDialog::reject()
{
    // QDialog sends Escape and the window's close here, so an edited row is cancelled on those
    // paths too.
    cancel();
}
