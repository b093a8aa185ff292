#pragma once

#include "ReportForm.h"

// A list or summary report form: its one dataset is read afresh at every run and the report
// always goes to the screen preview.
class ListReportForm : public ReportForm
{
public:
    // Previews the report; returns when the preview is closed. Throws AppError when the
    // database cannot be read.
    void RunReport();

protected:
    using ReportForm::ReportForm;
};

// An entry routine's steps: a fresh form, previewed, freed however the run ends.
template <typename Form> void previewListReport()
{
    Form form;
    form.RunReport();
}
