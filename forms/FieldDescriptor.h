#pragma once

#include "InventoryObjects.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <type_traits>

// The fields of the record dialogs, described as data: each row of a dialog's table names its
// control, label, kind, table column and record-object member; the record dialog builds the
// controls and moves the values from the row or object to the controls and back.
//
// Values travel between controls, rows and objects in one form per kind (see FieldKind):
// QString for texts and memos, QDate for dates (an invalid QDate is no date), int for keys
// (-1 is none) and whole numbers, bool for check boxes.

class QWidget;

// A keyed drop-down's list: rows of `table` (any spelling the resolver knows) keyed by
// `keyColumn` (an integer, -1 for none), showing `shownColumn`, in the order of the shown
// text. Names come from constant tables in code, never from input. noMatchMessage refuses
// typed text that names no row; %1 is the text.
struct LookupDescriptor
{
    QString table;
    QString keyColumn;
    QString shownColumn;
    QString noMatchMessage;
};

// The lists the forms look up. Each lives for the program's run.
const LookupDescriptor& VendorLookup();   // vendors by organisation
const LookupDescriptor& MachineLookup();  // machines by name
const LookupDescriptor& ProductLookup();  // software products by name
const LookupDescriptor& PartLookup();     // parts by description
const LookupDescriptor& TemplateLookup(); // machine templates by description

enum class FieldKind
{
    Text,    // one-line text box (QLineEdit); QString
    Suggest, // free text with the column's stored values as suggestions (SuggestBox); QString
    Memo,    // multi-line text (QPlainTextEdit); QString, lines separated by '\n'
    Date,    // date box (DateBox); QDate, invalid for no date
    Lookup,  // keyed drop-down over FieldDescriptor::lookup (LookupBox); int key, -1 for none
    Combo,   // drop-down of fixed items that also takes typed text (QComboBox); QString
    Check,   // check box (QCheckBox); bool
    Spin     // whole number box (WholeNumberBox); int, refused when outside the range
};

enum FieldOption
{
    NoOption = 0,
    DefaultToday = 2,  // a date box shown no date shows today's date
    TypingAllowed = 4, // a lookup box also takes typed text, matched against the list
    ReadOnly = 8,      // shown only, skipped by Tab, never read back
    LabelAbove = 32    // the label stands above the control, which takes the whole width
};

// Reads and writes one member of a record object, converting between the member's type and the
// value form above: QString members as texts, QStringList members as memo text (one entry per
// line), double members as dates (-1.0 no date), integer and bool members as they are.
class ObjectMember
{
public:
    ObjectMember() = default;

    bool isSet() const { return static_cast<bool>(m_get); }
    // The member of item, which must be of the record class the member was made for.
    QVariant get(const TInventoryItem& item) const { return m_get(item); }
    // Raises AppError for a date beyond the range of the record's day numbers.
    void set(TInventoryItem& item, const QVariant& value) const { m_set(item, value); }

    template <class Record, class Type, class Base> static ObjectMember of(Type Base::*member)
    {
        static_assert(std::is_base_of_v<Base, Record>);
        ObjectMember result;
        result.m_get = [member](const TInventoryItem& item) {
            return toValue(static_cast<const Record&>(item).*member);
        };
        result.m_set = [member](TInventoryItem& item, const QVariant& value) {
            fromValue(static_cast<Record&>(item).*member, value);
        };
        return result;
    }

    // A memo's text as lines, as an editor's line list gives them: no entries for an empty
    // text, and a final line break adds no empty line.
    static QStringList linesOf(const QString& text);

private:
    static QVariant toValue(const QString& v) { return v; }
    static QVariant toValue(const QStringList& v) { return v.join(QLatin1Char('\n')); }
    static QVariant toValue(double v);
    static QVariant toValue(int32_t v) { return v; }
    static QVariant toValue(bool v) { return v; }
    static void fromValue(QString& m, const QVariant& v) { m = v.toString(); }
    static void fromValue(QStringList& m, const QVariant& v) { m = linesOf(v.toString()); }
    static void fromValue(double& m, const QVariant& v);
    static void fromValue(int32_t& m, const QVariant& v) { m = v.toInt(); }
    static void fromValue(bool& m, const QVariant& v) { m = v.toBool(); }

    std::function<QVariant(const TInventoryItem&)> m_get;
    std::function<void(TInventoryItem&, const QVariant&)> m_set;
};

// Shorthand for the tables: member<TComputer>(&TComputer::Name).
template <class Record, class Type, class Base> ObjectMember member(Type Base::*m)
{
    return ObjectMember::of<Record>(m);
}

struct FieldDescriptor
{
    QString control{}; // object name ("ebName")
    QString label{};   // caption of the label beside it ("Name")
    FieldKind kind = FieldKind::Text;
    QString column{};      // column of the dialog's table (edits, suggestions, size); "" none
    ObjectMember member{}; // member of the New dialog's record object; unset: none
    // The message shown when OK finds the field empty (a text with no characters, a lookup
    // box with no row); empty: the field may stay empty.
    QString requiredMessage{};
    int options = NoOption;                   // FieldOption flags
    const LookupDescriptor* lookup = nullptr; // a Lookup's list (not owned; lives on)
    // Dependencies on another field of the same form, by its control name; "" for none.
    // enabledBy: this field can be used only while that one is checked (a check box) or not
    // empty (any other kind). defaultFrom: this field shows that one's value as it changes,
    // until the user changes this field.
    QString enabledBy{};
    QString defaultFrom{};
    // shownBy: this field and its label show only while that one is checked or not empty; a
    // hidden field reads as empty (no date, no text, unchecked, -1), whatever it shows.
    QString shownBy{};
    // The label's object name when it is not "lbl" + control; "" for that default.
    QString labelName{};
    QStringList items{}; // a Combo's items
    // A small button beside the control: left of a lookup box it adds a row (addRow), right of
    // a date box it clears the date. Its object name and hint; "" for none.
    QString button{};
    QString buttonHint{};
    // What a lookup's button runs to add a row (a New dialog), handed in by the dialog that owns
    // the field, so these forms know no dialog; the list is read again afterwards, and the box
    // keeps the row it showed.
    void (*addRow)(QWidget* parent) = nullptr;
    int minimum = 0; // a Spin's range
    int maximum = 0;

    bool has(FieldOption option) const { return (options & option) != 0; }
};
