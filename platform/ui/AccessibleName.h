#pragma once

class QString;
class QWidget;

// The names screen readers announce for controls. Qt names a control after a label only when
// the label is its sibling and has it as buddy; a control inside a wrapper (a box with a button
// beside it), the typing line inside an editable drop-down and a control whose caption is a
// heading or a tooltip get no name of their own, so they are named here.
namespace AccessibleName {

// Names the control `text` (a mnemonic '&' dropped), and with it what takes its keys: its
// focus proxy, the list and typing line of a drop-down and the typing line of a spin box.
void set(QWidget* control, const QString& text);

} // namespace AccessibleName
