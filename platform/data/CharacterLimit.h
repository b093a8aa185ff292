#pragma once

class QLineEdit;

// Limits what a line edit takes to a number of characters, counted as the table definitions
// count field sizes (TextRule: a surrogate pair is one character). QLineEdit's own maxLength
// counts UTF-16 units, which would refuse text the field holds and cut a pair in half; this
// limit refuses the keystroke that would go past the size instead. Text set from code (a stored
// value) is shown whole.
//
// Every text box of a form goes through this one rule: the detail panels' field links and the
// record and template dialogs alike.
namespace CharacterLimit {

// characters <= 0 lifts the limit. A line edit that already has a validator of another kind
// (a date box) keeps it, and no limit is set.
void apply(QLineEdit* line, int characters);

// The limit set on the line edit; 0 for none.
int of(const QLineEdit* line);

} // namespace CharacterLimit
