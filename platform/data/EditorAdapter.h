#pragma once

#include <QVariant>
#include <functional>
#include <memory>

class QObject;
class QWidget;

// What a field link needs of an editor. One small adapter per editor type, so a new editor
// (the date box, a lookup box) plugs into FieldLink by implementing this interface.
class EditorAdapter
{
public:
    virtual ~EditorAdapter();

    // The editor; the adapter does not own it.
    virtual QWidget* widget() const = 0;
    // The value as the user left it: QString for text editors, bool for check boxes, a QDate
    // for a date box (invalid: no date). The dataset converts it to the field's type.
    virtual QVariant value() const = 0;
    // Shows a typed value (an invalid QVariant: blank). Never reported as a user change;
    // leaves the editor alone when it already shows that value.
    virtual void setValue(const QVariant& value) = 0;
    virtual void setReadOnly(bool readOnly) = 0;
    // The most characters the editor takes (0: no limit). Editors without such a limit ignore
    // it; a post refuses a value too long for its field in any case.
    virtual void setMaxLength(int characters);
    // `changed` runs whenever the user, and only the user, changes the value, for as long as
    // `context` lives.
    virtual void onUserChange(QObject* context, std::function<void()> changed) = 0;

    // The adapter of a known editor: DateBox (its date), LookupBox (its key), WholeNumberBox
    // (its number; what it shows when that is outside its range, for the form to refuse),
    // QLineEdit,
    // QPlainTextEdit, QTextEdit (plain text), QComboBox (its text) or QCheckBox; null for any
    // other type.
    static std::unique_ptr<EditorAdapter> forWidget(QWidget* editor);
};
