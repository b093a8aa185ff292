#pragma once

#include "TemplatePicker.h"

// The machine-template picker: the machine templates, with a preview of the selected one's
// details, part templates ("Components") and default software ("Installed Software").
class TfrmComputerTemplateSelect : public TemplatePicker
{
    Q_OBJECT

public:
    // Raises AppError when the database cannot be opened.
    explicit TfrmComputerTemplateSelect(QWidget* parent = nullptr);
};

// Runs the picker over appWindow and frees it. Returns the chosen machine template's key, or -1
// when the user cancelled or there was none. Raises AppError when the database cannot be
// opened.
int ShowComputerTemplateSelection(QWidget* appWindow);
