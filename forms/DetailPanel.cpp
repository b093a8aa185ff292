#include "DetailPanel.h"

#include "FieldDescriptor.h"
#include "FormControls.h"
#include "core/AppError.h"
#include "data/Dataset.h"
#include "data/EditorAdapter.h"
#include "data/FieldLink.h"
#include "data/FieldValue.h"
#include "ui/AccessibleName.h"
#include "ui/DateBox.h"
#include "ui/ErrorGuard.h"
#include "ui/LookupBox.h"
#include "ui/WholeNumberBox.h"

#include <QApplication>
#include <QKeyEvent>

#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {
constexpr int MemoLines = 3;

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
        QLabel* label = FormControls::label(descriptor(f), editor);
        label->setParent(content());
        form->addRow(label, editor);
        if (f.editor == Editor::Notes || f.editor == Editor::DisplayNotes)
            stretched = editor;
    }
    connect(dataset, &Dataset::beforePost, this, &DetailPanel::checkBeforePost);
    setStretchBorder(8);
    // Our controls are taller than the designed ones; never squeeze them over each other.
    const int needed = form->minimumSize().height() + stretchBorder();
    setMinVertRange(std::max(minVertRange, needed));
    setStretchControl(stretched);
}

void DetailPanel::checkBeforePost()
{
    // Typed text that names no row is refused with the list's own words before the row is
    // written, and the edit stays for the user to correct.
    for (LookupBox* box : std::as_const(m_lookups))
        box->id();
    // Checked whether or not the user changed the count: a count stored outside the range
    // would otherwise go on unseen with every other change to its row.
    for (const auto& [box, field] : std::as_const(m_counts)) {
        if (!box->value())
            throw AppError(box->rangeMessage(field));
    }
}

FieldDescriptor DetailPanel::descriptor(const Field& f) const
{
    FieldDescriptor field{.control = objectName() + QLatin1Char('.') + QString::fromUtf8(f.field),
                          .label = QString::fromUtf8(f.caption)};
    switch (f.editor) {
    case Editor::Text:
    case Editor::Display:
        break;
    case Editor::Memo:
    case Editor::Notes:
        field.kind = FieldKind::Memo;
        break;
    case Editor::DisplayNotes:
        field.kind = FieldKind::Memo;
        field.options = ReadOnly;
        break;
    case Editor::Date:
        field.kind = FieldKind::Date;
        break;
    case Editor::Count:
        field.kind = FieldKind::Spin;
        field.minimum = f.minimum;
        field.maximum = f.maximum;
        break;
    case Editor::Vendor:
        field.kind = FieldKind::Lookup;
        field.lookup = &VendorLookup();
        field.options = TypingAllowed;
        break;
    case Editor::Status:
        field.kind = FieldKind::Combo;
        field.items = {QStringLiteral("OK"), QStringLiteral("Needs Checking")};
        break;
    }
    return field;
}

QWidget* DetailPanel::makeEditor(const Field& f, QAbstractItemModel* vendorList)
{
    const QString fieldName = QString::fromUtf8(f.field);
    std::unique_ptr<EditorAdapter> adapter;
    QWidget* editor = nullptr;
    if (f.editor == Editor::Display) {
        auto* text = new QLabel(content());
        text->setTextFormat(Qt::PlainText);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // A long value is cut at the panel's edge rather than widening the panel.
        text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        adapter = std::make_unique<DisplayAdapter>(text);
        editor = text;
    } else {
        // The same controls as the record dialogs show for the same kinds of field.
        editor = FormControls::create(descriptor(f));
        editor->setParent(content());
    }
    if (f.editor == Editor::Memo)
        editor->setFixedHeight(FormControls::memoHeight(editor, MemoLines));
    if (f.editor == Editor::DisplayNotes)
        adapter = std::make_unique<DisplayAdapter>(editor);
    if (auto* box = qobject_cast<LookupBox*>(editor)) {
        if (!vendorList)
            throw AppError(QStringLiteral("No vendor list for %1.").arg(fieldName));
        box->setLookupModel(vendorList, LookupBox::columnNamed(vendorList, QStringLiteral("ID")),
                            LookupBox::columnNamed(vendorList, QStringLiteral("Organisation")),
                            Qt::EditRole);
        // A pane beside its list is narrow in the smallest window; the box still shows whole.
        box->setMinimumContentsLength(4);
        m_lookups << box;
    }
    if (auto* count = qobject_cast<WholeNumberBox*>(editor))
        m_counts.append({count, fieldName});
    editor->setObjectName(objectName() + QLatin1Char('.') + fieldName);
    if (adapter)
        new FieldLink(std::move(adapter), m_dataset, fieldName);
    else
        FieldLink::bind(editor, m_dataset, fieldName);
    m_editors.insert(fieldName, editor);
    return editor;
}

bool DetailPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Keys reach the content here only when the focused control left them alone: a memo keeps
    // its Enter, an open drop-down or calendar its Esc.
    if (watched == content() && event->type() == QEvent::KeyPress &&
        dataKey(*static_cast<QKeyEvent*>(event)))
        return true;
    return TStretchScroll::eventFilter(watched, event);
}

bool DetailPanel::dataKey(const QKeyEvent& key)
{
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const bool escape = key.key() == Qt::Key_Escape;
    if (!escape && key.key() != Qt::Key_Return && key.key() != Qt::Key_Enter)
        return false;
    // The focus may sit inside an editor (a drop-down's text line).
    FieldLink* link = nullptr;
    for (QWidget* w = QApplication::focusWidget(); w && w != this && !link; w = w->parentWidget())
        link = w->findChild<FieldLink*>(QString(), Qt::FindDirectChildrenOnly);
    if (!link)
        return false;
    if (escape)
        ErrorGuard::run([link] { link->undo(); });
    else if (m_dataset->state() == Dataset::State::Edit)
        ErrorGuard::run([this] { m_dataset->post(); });
    return true;
}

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
    form->removeWidget(label);
    label->setParent(cell);
    line->addWidget(label);
    auto* button = new QToolButton(cell);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setIcon(icon);
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    // It shows a picture only: the hint is all a screen reader has to call it by.
    AccessibleName::set(button, hint);
    button->setFocusPolicy(Qt::NoFocus);
    line->addWidget(button);
    line->addStretch();
    form->setWidget(row, QFormLayout::LabelRole, cell);
    return button;
}
