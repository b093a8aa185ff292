/*
 * Builds a scrolling form of captioned editors bound to the fields of a dataset, one row per Field
 * descriptor. makeEditor creates each widget by editor kind and links it to its field through
 * FieldLink, using DisplayAdapter for the read-only kinds. It files each editor by field name in
 * m_editors, where addLabelButton finds it later. Vendor lookups are gathered in m_lookups and
 * checked before each post, and the last notes field becomes the stretch control that takes the
 * extra height.
 */
#include "DetailPanel.h"

#include "FieldDescriptor.h"
#include "core/AppError.h"
#include "data/Dataset.h"
#include "data/EditorAdapter.h"
#include "data/FieldLink.h"
#include "data/FieldValue.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
// Fixed height of a memo, and smallest height of a notes field, counted in text lines.
constexpr int MemoLines = 3;
constexpr int NotesMinLines = 3;

// Shows a field in a label or a read-only memo: never editable, never reports a change, so a
// read-only panel cannot start an edit whatever the dataset allows.
class DisplayAdapter : public EditorAdapter
{
public:
    explicit DisplayAdapter(QWidget* widget) : m_widget(widget) {}
    QWidget* widget() const override { return m_widget; }
    QVariant value() const override
    {
        if (auto* label = qobject_cast<QLabel*>(m_widget))
            return label->text();
        // makeEditor only ever gives this adapter a QLabel or a QPlainTextEdit.
        return static_cast<QPlainTextEdit*>(m_widget)->toPlainText();
    }
    void setValue(const QVariant& value) override
    {
        // Dates as the date boxes show them.
        const QString text = value.typeId() == QMetaType::QDate && value.toDate().isValid()
                                 ? value.toDate().toString(DateBox::standardFormat())
                                 : FieldValue::displayText(value);
        if (auto* label = qobject_cast<QLabel*>(m_widget))
            label->setText(text);
        else if (auto* memo = static_cast<QPlainTextEdit*>(m_widget); memo->toPlainText() != text)
            memo->setPlainText(text);
    }
    void setReadOnly(bool) override {}
    void onUserChange(QObject*, std::function<void()>) override {}

private:
    QWidget* m_widget;
};

int linesHeight(const QWidget* memo, int lines)
{
    // Text lines plus twice 6 pixels: a line spacing of 16 with 3 lines gives 48 + 12 = 60.
    return memo->fontMetrics().lineSpacing() * lines + 2 * 6;
}
} // namespace

DetailPanel::DetailPanel(const QString& name, Dataset* dataset, const QList<Field>& fields,
                         int minVertRange, QAbstractItemModel* vendorList, QWidget* parent)
    : TStretchScroll(parent), m_dataset(dataset)
{
    setObjectName(name);
    auto* form = new QFormLayout(content());
    form->setContentsMargins(8, 8, 8, 0);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(5);
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setRowWrapPolicy(QFormLayout::DontWrapRows);

    QWidget* stretched = nullptr;
    for (const Field& f : fields) {
        QWidget* editor = makeEditor(f, vendorList);
        auto* label = new QLabel(QString::fromUtf8(f.caption), content());
        label->setBuddy(editor);
        // Labels of multi-line editors sit at the top of their row instead of centred.
        const bool tall = f.editor == Editor::Memo || f.editor == Editor::Notes ||
                          f.editor == Editor::DisplayNotes;
        if (tall)
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        form->addRow(label, editor);
        // When several notes fields are given, the last one stretches.
        if (f.editor == Editor::Notes || f.editor == Editor::DisplayNotes)
            stretched = editor;
    }
    // Typed text that names no row is refused with the list's own words before the row is
    // written, and the edit stays for the user to correct.
    connect(dataset, &Dataset::beforePost, this, [this] {
        for (LookupBox* box : std::as_const(m_lookups))
            box->id();
    });
    setStretchBorder(8);
    // Our controls are taller than the designed ones; never squeeze them over each other.
    const int needed = form->minimumSize().height() + stretchBorder();
    // For example, a designed range of 200 with a form needing 312, plus the border of 8, gives
    // 320.
    setMinVertRange(std::max(minVertRange, needed));
    setStretchControl(stretched);
}

QWidget* DetailPanel::makeEditor(const Field& f, QAbstractItemModel* vendorList)
{
    const QString fieldName = QString::fromUtf8(f.field);
    QWidget* editor = nullptr;
    std::unique_ptr<EditorAdapter> adapter;
    switch (f.editor) {
    case Editor::Text:
        editor = new QLineEdit(content());
        break;
    case Editor::Memo:
    case Editor::Notes: {
        auto* memo = new QPlainTextEdit(content());
        memo->setTabChangesFocus(true);
        const int lines = f.editor == Editor::Memo ? MemoLines : NotesMinLines;
        // A memo stays exactly three lines tall; a notes field only starts at three lines and may
        // grow as the stretch control.
        if (f.editor == Editor::Memo)
            memo->setFixedHeight(linesHeight(memo, lines));
        else
            memo->setMinimumHeight(linesHeight(memo, lines));
        editor = memo;
        break;
    }
    case Editor::Date: {
        auto* date = new DateBox(content());
        // Capped at the width of a sample date text plus 48 pixels, so the field-growth policy
        // does not stretch it across the form.
        date->setMaximumWidth(date->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) +
                              48);
        editor = date;
        break;
    }
    case Editor::Vendor: {
        // Thrown before any widget exists for this field.
        if (!vendorList)
            throw AppError(QStringLiteral("No vendor list for %1.").arg(fieldName));
        auto* vendor = new LookupBox(content());
        // Stores the vendor's ID and shows its Organisation, with both columns found by name in
        // the model.
        vendor->setLookupModel(vendorList, LookupBox::columnNamed(vendorList, QStringLiteral("ID")),
                               LookupBox::columnNamed(vendorList, QStringLiteral("Organisation")),
                               Qt::EditRole);
        vendor->setTypingAllowed(true);
        vendor->setNoMatchMessage(VendorLookup().noMatchMessage + QStringLiteral("."));
        m_lookups << vendor;
        editor = vendor;
        break;
    }
    case Editor::Status: {
        // Editable, so a status the list lacks (from a template) is shown and kept as it is.
        auto* status = new QComboBox(content());
        status->addItems({QStringLiteral("OK"), QStringLiteral("Needs Checking")});
        status->setEditable(true);
        // Typed text is kept in the box but never added to its list.
        status->setInsertPolicy(QComboBox::NoInsert);
        status->completer()->setCompletionMode(QCompleter::InlineCompletion);
        status->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        editor = status;
        break;
    }
    case Editor::Display: {
        auto* text = new QLabel(content());
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long value is cut at the panel's edge rather than widening the panel.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        adapter = std::make_unique<DisplayAdapter>(text);
        editor = text;
        break;
    }
    case Editor::DisplayNotes: {
        auto* memo = new QPlainTextEdit(content());
        memo->setReadOnly(true);
        memo->setTabChangesFocus(true);
        memo->setMinimumHeight(linesHeight(memo, NotesMinLines));
        adapter = std::make_unique<DisplayAdapter>(memo);
        editor = memo;
        break;
    }
    }
    // Named after the panel and the field, joined by a dot.
    editor->setObjectName(objectName() + QLatin1Char('.') + fieldName);
    // Display kinds go through their adapter so they never start an edit; the other kinds are
    // bound through FieldLink::bind.
    if (adapter)
        new FieldLink(std::move(adapter), m_dataset, fieldName);
    else
        FieldLink::bind(editor, m_dataset, fieldName);
    m_editors.insert(fieldName, editor);
    return editor;
}

// Replaces the field's label cell with a row of label, button and stretch. Throws AppError when
// the field has no editor or its label is not a plain QLabel. A second call for the same field
// also throws, because the cell then holds the container instead of the label.
QToolButton* DetailPanel::addLabelButton(const QString& field, const QString& name,
                                         const QIcon& icon, const QString& hint)
{
    QWidget* editor = m_editors.value(field);
    auto* form = static_cast<QFormLayout*>(content()->layout());
    auto* label = editor ? qobject_cast<QLabel*>(form->labelForField(editor)) : nullptr;
    if (!label)
        throw AppError(QStringLiteral("No label for %1.").arg(field));
    int row = -1;
    QFormLayout::ItemRole role{};
    form->getWidgetPosition(editor, &row, &role);

    auto* cell = new QWidget(content());
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // The label must leave the form before the container takes its cell, since setWidget does not
    // fill an occupied cell.
    form->removeWidget(label);
    label->setParent(cell);
    line->addWidget(label);
    auto* button = new QToolButton(cell);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    // With no focus, Tab moves between editors without stopping on the button.
    button->setFocusPolicy(Qt::NoFocus);
    line->addWidget(button);
    line->addStretch();
    form->setWidget(row, QFormLayout::LabelRole, cell);
    return button;
}
