#pragma once

#include "TemplatePicker.h"

// The part-template picker: the spare-part templates (those of no machine template, whose
// "ComputerID" is negative) with a preview of the selected one. Quillmoor's new part from a
// template and Mossgrove's copy of a spare-part template both run it.
class TfrmComponentTemplateSelection : public TemplatePicker
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmComponentTemplateSelection(QWidget* parent = nullptr);
};

// Runs the picker over appWindow and frees it. Returns the chosen spare-part template's key, or
// -1 when the user cancelled or there was none. Raises AppError when the database cannot be
// opened.
int ShowComponentTemplateSelection(QWidget* appWindow);
