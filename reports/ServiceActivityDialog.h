#pragma once

#include "DateRangeOptions.h"
#include "ReportOptionsDialog.h"
#include "ServiceActivityReport.h"

class QComboBox;

// The options of a service activity report: the date range (DateRangeOptions; unticking a
// bound by hand leaves the range box as it is) and the column "cboOrderField" ("Sort by": "ID",
// "Repair Date", "Service Date"). Preview keeps the dialog open; Print closes it.
class ServiceActivityDialog : public ReportOptionsDialog
{
    Q_OBJECT

public:
    explicit ServiceActivityDialog(ActivityKind kind);

    // Range field "Service Date", sort by "ID", both dates today, every box unticked.
    void setDefaults();

    // The choices of the last Preview or Print.
    const DateRangeOptions::Choice& choice() const { return m_choice; }
    const QString& orderField() const { return m_orderField; }

protected:
    void collectOptions() override;
    void runReport(int mode) override;

private:
    ActivityKind m_kind;
    DateRangeOptions* m_range = nullptr;
    QComboBox* cboOrderField = nullptr;
    DateRangeOptions::Choice m_choice;
    QString m_orderField;
};

// The catalogue's entries: each runs its dialog modally and frees it.
void ShowServiceActivityDetailsDialog();
void ShowServiceActivitySummaryDialog();
