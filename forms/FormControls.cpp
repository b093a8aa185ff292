/*
 * Builds the input control and the label for one FieldDescriptor. The kind selects the widget
 * class, and the options set read-only state, today's default or typing in a lookup. maxLength is
 * applied through CharacterLimit to text, suggest and combo line edits. The label is named, linked
 * to its control as buddy, and gives the control its accessible name.
 */
#include "FormControls.h"

#include "core/AppError.h"
#include "data/CharacterLimit.h"
#include "ui/AccessibleName.h"
#include "ui/DateBox.h"
#include "ui/LookupBox.h"
#include "ui/SuggestBox.h"
#include "ui/WholeNumberBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QPlainTextEdit>

QWidget* FormControls::create(const FieldDescriptor& field, int maxLength)
{
    QWidget* input = nullptr;
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Suggest: {
        QLineEdit* edit = field.kind == FieldKind::Text ? new QLineEdit : new SuggestBox;
        CharacterLimit::apply(edit, maxLength);
        edit->setReadOnly(field.has(ReadOnly));
        input = edit;
        break;
    }
    case FieldKind::Memo: {
        auto* memo = new QPlainTextEdit;
        // Tab moves focus instead of inserting a tab character.
        memo->setTabChangesFocus(true);
        memo->setReadOnly(field.has(ReadOnly));
        // Tall enough for three lines of text.
        memo->setMinimumHeight(memoHeight(memo, 3));
        input = memo;
        break;
    }
    case FieldKind::Date: {
        auto* date = new DateBox;
        date->setDefaultToday(field.has(DefaultToday));
        // Wide enough for a date and its drop-down button, no wider.
        date->setMaximumWidth(date->sizeHint().width() + 40);
        input = date;
        break;
    }
    case FieldKind::Lookup: {
        // Raised before any widget is made, so a lookup field without a list leaves nothing
        // half-built.
        if (!field.lookup)
            throw AppError(QStringLiteral("No list for %1.").arg(field.control));
        auto* box = new LookupBox;
        box->setTypingAllowed(field.has(TypingAllowed));
        box->setNoMatchMessage(
            noMatchMessage(*field.lookup, !field.button.isEmpty() && field.addRow));
        input = box;
        break;
    }
    case FieldKind::Combo: {
        // Editable, so a value the list lacks (from a template) is shown and kept as it is.
        auto* combo = new QComboBox;
        combo->setEditable(true);
        // NoInsert keeps typed text out of the item list, and index -1 starts the box blank.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(field.items);
        combo->setCurrentIndex(-1);
        combo->completer()->setCompletionMode(QCompleter::InlineCompletion);
        combo->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        CharacterLimit::apply(combo->lineEdit(), maxLength);
        input = combo;
        break;
    }
    case FieldKind::Check:
        // The check box carries its caption itself.
        input = new QCheckBox(field.label);
        break;
    case FieldKind::Spin: {
        auto* spin = new WholeNumberBox;
        spin->setRange(field.minimum, field.maximum);
        // Starts at the low end of its range.
        spin->setValue(field.minimum);
        input = spin;
        break;
    }
    }
    input->setObjectName(field.control);
    // For every kind, ReadOnly removes Tab focus; only text, suggest and memo controls are also
    // made read-only above.
    if (field.has(ReadOnly))
        input->setFocusPolicy(Qt::ClickFocus);
    return input;
}

QLabel* FormControls::label(const FieldDescriptor& field, QWidget* buddy)
{
    auto* label = new QLabel(field.label);
    // By default "lbl" plus the control name, e.g. "lblebName" for "ebName".
    label->setObjectName(field.labelName.isEmpty() ? QStringLiteral("lbl") + field.control
                                                   : field.labelName);
    label->setBuddy(buddy);
    // Qt names a control after its label only when the two are siblings; a box in a row with
    // a button is not, nor is the typing line of a drop-down.
    if (!field.label.isEmpty())
        AccessibleName::set(buddy, field.label);
    if (field.kind == FieldKind::Memo) {
        // Aligned to the top, with a 4-pixel margin, so the label sits level with the memo's first
        // line rather than its vertical middle.
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setContentsMargins(0, 4, 0, 0);
    }
    return label;
}

int FormControls::memoHeight(const QWidget* memo, int lines)
{
    // With a line spacing of 16 pixels, 3 lines give 16 × 3 + 12 = 60 pixels; the 12 covers the
    // frame and margins.
    return memo->fontMetrics().lineSpacing() * lines + 12;
}

QString FormControls::noMatchMessage(const LookupDescriptor& lookup, bool withAddButton)
{
    // The %1 is left in place for the box to fill; vendors without a button end "…Choose a vendor
    // from the list."
    return lookup.noMatchMessage + (withAddButton ? QStringLiteral(", or add one with the button "
                                                                   "beside the box.")
                                                  : QStringLiteral("."));
}
