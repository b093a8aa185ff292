#pragma once

#include "DateRangeOptions.h"
#include "HistoryReport.h"
#include "ReportOptionsDialog.h"
#include "VX_dlg_SelectID.h"

// The options of a history report: first the item picker of its kind, then the date range
// (DateRangeOptions, the range box following its bounds), then the report on the screen or the
// printer. The machine dialog ("Computer History Report") can be widened and stays open after
// Print; the part, product and vendor dialogs keep their size and close after Print.
//
// The chosen items are kept for every Preview and Print of the dialog; none chosen (OK with
// an empty selection, or the picker closed by its title bar) reports every item of the kind.
class HistoryOptionsDialog : public ReportOptionsDialog
{
    Q_OBJECT

public:
    explicit HistoryOptionsDialog(HistoryKind kind);
    ~HistoryOptionsDialog() override;

    // Sets the defaults (range field "Service Date", both dates today, every box unticked) and
    // runs the picker over the active window. False when the dialog must end at once: the
    // picker was cancelled, or its list could not be read (the error is shown).
    bool start();

    const TInventoryItems& selectedItems() const { return *m_selected; }
    // The sentence of the last Preview or Print.
    const QString& reportDescription() const { return m_choice.description; }

protected:
    void collectOptions() override;
    void runReport(int mode) override;

private:
    HistoryKind m_kind;
    DateRangeOptions* m_range = nullptr;
    PickedItems m_selected;
    bool m_cancelled = false;
    DateRangeOptions::Choice m_choice;
};

// The entries of the catalogue: each runs its dialog modally (when its picker was not
// cancelled) and frees it.
void ShowComputerHistoryDialog();
void ShowPartHistoryDialog();
void ShowProductHistoryDialog();
void ShowVendorHistoryDialog();
