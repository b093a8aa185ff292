#include "EditorAdapter.h"

#include "CharacterLimit.h"
#include "core/AppError.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"
#include "ui/WholeNumberBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

EditorAdapter::~EditorAdapter() = default;

void EditorAdapter::setMaxLength(int characters)
{
    Q_UNUSED(characters)
}

namespace {
// The text a text editor shows for a typed value; dates as ISO so they read back unchanged.
QString editText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(Qt::ISODate);
    return value.toString();
}

class LineEditAdapter : public EditorAdapter
{
public:
    explicit LineEditAdapter(QLineEdit* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override { return m_editor->text(); }
    void setValue(const QVariant& value) override
    {
        const QString text = editText(value);
        if (m_editor->text() != text)
            m_editor->setText(text);
    }
    void setReadOnly(bool readOnly) override { m_editor->setReadOnly(readOnly); }
    void setMaxLength(int characters) override { CharacterLimit::apply(m_editor, characters); }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(m_editor, &QLineEdit::textEdited, context,
                         [changed = std::move(changed)] { changed(); });
    }

private:
    QLineEdit* m_editor;
};

// For editors that report every change of their value, the user's and the adapter's alike: the
// adapter's own writes are muted, so only the user's changes are passed on.
class MutedWrites
{
public:
    template <typename Write> void write(Write&& write)
    {
        *m_muted = true;
        write();
        *m_muted = false;
    }
    template <typename Sender, typename Signal>
    void passOn(Sender* editor, Signal changedSignal, QObject* context,
                std::function<void()> changed) const
    {
        QObject::connect(editor, changedSignal, context,
                         [muted = m_muted, changed = std::move(changed)] {
                             if (!*muted)
                                 changed();
                         });
    }

private:
    std::shared_ptr<bool> m_muted = std::make_shared<bool>(false);
};

// QPlainTextEdit and QTextEdit report every change.
template <typename Editor> class PlainTextAdapter : public EditorAdapter
{
public:
    explicit PlainTextAdapter(Editor* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override { return m_editor->toPlainText(); }
    void setValue(const QVariant& value) override
    {
        const QString text = editText(value);
        if (m_editor->toPlainText() == text)
            return;
        m_writes.write([&] { m_editor->setPlainText(text); });
    }
    void setReadOnly(bool readOnly) override { m_editor->setReadOnly(readOnly); }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        m_writes.passOn(m_editor, &Editor::textChanged, context, std::move(changed));
    }

private:
    Editor* m_editor;
    MutedWrites m_writes;
};

class ComboBoxAdapter : public EditorAdapter
{
public:
    explicit ComboBoxAdapter(QComboBox* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override { return m_editor->currentText(); }
    void setValue(const QVariant& value) override
    {
        const QString text = editText(value);
        if (m_editor->currentText() == text)
            return;
        if (m_editor->isEditable())
            m_editor->setEditText(text);
        else
            m_editor->setCurrentIndex(m_editor->findText(text));
    }
    void setReadOnly(bool readOnly) override { m_editor->setEnabled(!readOnly); }
    void setMaxLength(int characters) override
    {
        if (QLineEdit* line = m_editor->lineEdit())
            CharacterLimit::apply(line, characters);
    }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(m_editor, &QComboBox::activated, context, [changed] { changed(); });
        if (QLineEdit* line = m_editor->lineEdit())
            QObject::connect(line, &QLineEdit::textEdited, context, [changed] { changed(); });
    }

private:
    QComboBox* m_editor;
};

class CheckBoxAdapter : public EditorAdapter
{
public:
    explicit CheckBoxAdapter(QCheckBox* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override { return m_editor->isChecked(); }
    void setValue(const QVariant& value) override { m_editor->setChecked(value.toBool()); }
    void setReadOnly(bool readOnly) override { m_editor->setEnabled(!readOnly); }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(m_editor, &QCheckBox::clicked, context,
                         [changed = std::move(changed)] { changed(); });
    }

private:
    QCheckBox* m_editor;
};
// A date field: the box's date, or no date for a blank box. Text that is not a date goes to
// the dataset as typed, so a post refuses it with a message instead of dropping it.
class DateBoxAdapter : public EditorAdapter
{
public:
    explicit DateBoxAdapter(DateBox* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override
    {
        if (!m_editor->holdsDate())
            return m_editor->text();
        const std::optional<QDate> date = m_editor->date();
        return date ? QVariant(*date) : QVariant();
    }
    void setValue(const QVariant& value) override
    {
        const QDate date = value.typeId() == QMetaType::QDate ? value.toDate() : QDate();
        if (m_editor->holdsDate() && m_editor->date().value_or(QDate()) == date)
            return;
        m_editor->setDate(date.isValid() ? std::optional<QDate>(date) : std::nullopt);
    }
    void setReadOnly(bool readOnly) override { m_editor->setReadOnly(readOnly); }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(m_editor, &DateBox::dateEdited, context,
                         [changed = std::move(changed)] { changed(); });
    }

private:
    DateBox* m_editor;
};

// A key field shown through a list (a vendor's organisation for "VendorID"): the key, -1 for
// a blank box. Typed text that names no row goes to the dataset as typed, so a post refuses it.
class LookupBoxAdapter : public EditorAdapter
{
public:
    explicit LookupBoxAdapter(LookupBox* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override
    {
        try {
            return m_editor->id();
        } catch (const AppError&) {
            return m_editor->currentText();
        }
    }
    void setValue(const QVariant& value) override
    {
        bool ok = false;
        const int id = value.toInt(&ok);
        m_editor->setId(ok && value.isValid() && !value.isNull() ? id : -1);
    }
    void setReadOnly(bool readOnly) override { m_editor->setEnabled(!readOnly); }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        QObject::connect(m_editor, &LookupBox::idEdited, context,
                         [changed = std::move(changed)] { changed(); });
    }

private:
    LookupBox* m_editor;
};

// A whole number: the number in the box's range, or else what the box shows (a number outside
// the range, or nothing), for the form to refuse with the box's range before the row is posted.
class WholeNumberBoxAdapter : public EditorAdapter
{
public:
    explicit WholeNumberBoxAdapter(WholeNumberBox* editor) : m_editor(editor) {}
    QWidget* widget() const override { return m_editor; }
    QVariant value() const override
    {
        if (const std::optional<int> number = m_editor->value())
            return *number;
        return m_editor->text();
    }
    void setValue(const QVariant& value) override
    {
        const QString text = editText(value);
        if (m_editor->text() == text)
            return;
        m_writes.write([&] {
            if (text.isEmpty())
                m_editor->clear();
            else
                m_editor->setValue(value.toInt());
        });
    }
    void setReadOnly(bool readOnly) override { m_editor->setReadOnly(readOnly); }
    void onUserChange(QObject* context, std::function<void()> changed) override
    {
        // The box reports every change of its text, stepping included.
        m_writes.passOn(m_editor, &WholeNumberBox::textChanged, context, std::move(changed));
    }

private:
    WholeNumberBox* m_editor;
    MutedWrites m_writes;
};
} // namespace

std::unique_ptr<EditorAdapter> EditorAdapter::forWidget(QWidget* editor)
{
    // Our own editors first: they derive from the Qt editors below.
    if (auto* date = qobject_cast<DateBox*>(editor))
        return std::make_unique<DateBoxAdapter>(date);
    if (auto* lookup = qobject_cast<LookupBox*>(editor))
        return std::make_unique<LookupBoxAdapter>(lookup);
    if (auto* number = qobject_cast<WholeNumberBox*>(editor))
        return std::make_unique<WholeNumberBoxAdapter>(number);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return std::make_unique<LineEditAdapter>(line);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        return std::make_unique<PlainTextAdapter<QPlainTextEdit>>(plain);
    if (auto* text = qobject_cast<QTextEdit*>(editor)) {
        text->setAcceptRichText(false);
        return std::make_unique<PlainTextAdapter<QTextEdit>>(text);
    }
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return std::make_unique<ComboBoxAdapter>(combo);
    if (auto* check = qobject_cast<QCheckBox*>(editor))
        return std::make_unique<CheckBoxAdapter>(check);
    return nullptr;
}
