#pragma once

#include "FieldDescriptor.h"

class QLabel;
class QWidget;

// The controls of a form's fields, made by one rule per kind for the record dialogs and the
// main window's detail panels alike: the same date box, lookup box, memo and combo wherever a
// field of that kind shows. The caller owns what it gets (parent it or lay it out).
class FormControls
{
public:
    // A control for the field, named after field.control. maxLength: the most characters (code
    // points, see CharacterLimit) a text box or a combo's text takes (0: no limit). A Lookup
    // without a list raises AppError. Lookup boxes get their list from the caller
    // (LookupBox::setLookupModel).
    static QWidget* create(const FieldDescriptor& field, int maxLength = 0);
    // The field's caption, named "lbl" + field.control (or field.labelName), with buddy as its
    // buddy; buddy takes the caption as the name screen readers announce. Captions of
    // multi-line fields sit at the top of their row.
    static QLabel* label(const FieldDescriptor& field, QWidget* buddy);
    // The height of a memo that shows `lines` lines.
    static int memoHeight(const QWidget* memo, int lines);
    // The refusal of typed text that names no row of the field's list; withAddButton: the
    // form has a button beside the box that adds a row.
    static QString noMatchMessage(const LookupDescriptor& lookup, bool withAddButton);
};
