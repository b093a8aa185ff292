#pragma once

#include "ReportDocument.h"

#include <QString>
#include <memory>

// Every printout and preview goes through the installed report output, so that tests can
// replace it and never block on a print dialog or a preview window.
class ReportOutput
{
public:
    virtual ~ReportOutput();

    // The rest of the layout (with a cancel window on long runs), the print dialog, then the
    // pages to the chosen printer with a cancel window. Returns normally when the user cancels
    // the layout, the dialog or the printing. Throws AppError when the printer does not start
    // or breaks off, or the layout fails.
    virtual void print(const ReportDocument& document) = 0;
    // The modal preview window, which shows the first page at once and lays out the rest while
    // it is open; returns when the user closes it.
    virtual void preview(const ReportDocument& document) = 0;
    // The file the user names to save the report as PDF: the save dialog, offering the
    // report's title in the home folder; empty when the user cancels.
    virtual QString choosePdfFile(const ReportDocument& document);

    // Lays out the pages still to come, with a cancel window on long runs; false when the user
    // cancels it. A document whose layout was stopped before keeps the pages it has: true.
    static bool layOutRest(const ReportDocument& document);

    // The installed output; the Qt print dialog and preview unless install() replaced it.
    static ReportOutput& instance();
    // Installs an output for the rest of the process (or until the next install) and returns
    // the one it replaces. Passing null restores the Qt output.
    static std::unique_ptr<ReportOutput> install(std::unique_ptr<ReportOutput> output);
};

// The output through QPrintDialog, QPrinter and ReportPreviewDialog.
class QtReportOutput : public ReportOutput
{
public:
    void print(const ReportDocument& document) override;
    void preview(const ReportDocument& document) override;
};
