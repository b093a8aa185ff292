#pragma once

#include "db/SqlEngine.h"
#include "report/ReportDefinition.h"
#include "report/ReportDevice.h"
#include "report/ReportDocument.h"
#include "report/ReportLayout.h"
#include "report/TextMeasurer.h"

#include <QString>
#include <QVariantList>
#include <memory>

// A report form: the datasets and the layout of one report, for one run. It is never shown.
// Its entry routine creates it without an owner, sets its statements, labels and output
// device, prints, and frees it, also when printing raised.
//
// Creating a form takes the database directory (GetNetworkDirectory) and opens nothing.
// print() opens the database, prepares every statement and lays out the first pages before the
// pages go to the printer or the preview, so a failure to read is raised before any window
// opens; the rest is read and laid out as the output asks for it (the document keeps the
// connection open until then, also after the form is freed).
class ReportForm
{
public:
    virtual ~ReportForm();
    ReportForm(const ReportForm&) = delete;
    ReportForm& operator=(const ReportForm&) = delete;

    const QString& databaseDirectory() const { return m_directory; }
    // The engine of the inventory the form reads: a server when its directory holds a
    // connection file. Statements set on the form are written for it.
    SqlEngine engine() const;
    // The same for the database directory a new form takes (GetNetworkDirectory).
    static SqlEngine directoryEngine();
    const ReportDefinition& report() const { return m_report; }

    // Replaces a dataset's statement and its bound values. Throws AppError when the report has
    // no such dataset.
    void setQuery(const QString& dataset, const QString& sql, const QVariantList& params = {});
    const DatasetDefinition& query(const QString& dataset) const;
    // The master's statement; throws AppError for a form without master.
    void setMasterQuery(const QString& sql, const QVariantList& params = {});
    const DatasetDefinition& masterQuery() const;
    // The master dataset's name; empty when the body prints once (a report with no master).
    const QString& masterDataset() const { return m_master; }

    // Sets the text of every label element named `name`, in any band or sub-report. Throws
    // AppError when the layout has no such label.
    void setLabel(const QString& name, const QString& text);

    ReportDevice device() const { return m_device; }
    void setDevice(ReportDevice device) { m_device = device; }
    // Mode 0 sets the printer, 1 the screen; any other mode leaves the device as it is.
    void setOutputMode(int mode) { m_device = ReportDevices::fromMode(mode, m_device); }

    // Reads the data and lays out every page. Throws AppError: the database cannot be opened,
    // a table the report reads is missing from it (InventoryDatabase::requireTables: the
    // message names the table and asks for Repair Databases), a statement fails.
    ReportDocument build(const TextMeasurer& measurer, const LayoutContext& context = {}) const;
    // Starts the run with the real fonts and sends the pages to the device; returns when the
    // output is done (the preview closed). Throws as build(), and when printing fails.
    void print() const;

protected:
    // The layout's own device is the screen. masterDataset names the body's dataset, or is
    // empty for a report whose body prints once; a name the report lacks throws AppError.
    ReportForm(ReportDefinition report, QString masterDataset);

private:
    qsizetype datasetIndex(const QString& dataset) const; // throws AppError when missing

    QString m_directory;
    ReportDefinition m_report;
    QString m_master;
    ReportDevice m_device = ReportDevice::Screen;
};

// An entry routine's steps: a fresh form, its master query, the device from the mode, print;
// the form is freed however the run ends.
template <typename Form>
void printReportForm(const QString& sql, const QVariantList& params, int mode)
{
    const auto form = std::make_unique<Form>();
    form->setMasterQuery(sql, params);
    form->setOutputMode(mode);
    form->print();
}
