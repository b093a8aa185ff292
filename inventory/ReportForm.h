#pragma once

#include "report/ReportDefinition.h"
#include "report/ReportDevice.h"
#include "report/ReportDocument.h"
#include "report/ReportLayout.h"
#include "report/TextMeasurer.h"

#include <QString>
#include <QVariantList>
#include <memory>

// A report form: the datasets and the layout of one report, for one run. It is never shown.
// Its entry routine creates it without an owner, sets the master query and the output device,
// prints, and frees it, also when printing raised.
//
// Creating a form takes the database directory (GetNetworkDirectory) and opens nothing.
// print() opens the database, reads every row, lays the pages out and closes the database
// before the pages go to the printer or the preview, so a failure to read is raised before any
// window opens.
class ReportForm
{
public:
    virtual ~ReportForm();
    ReportForm(const ReportForm&) = delete;
    ReportForm& operator=(const ReportForm&) = delete;

    const QString& databaseDirectory() const { return m_directory; }
    const ReportDefinition& report() const { return m_report; }

    // Replaces the master dataset's statement and its bound values.
    void setMasterQuery(const QString& sql, const QVariantList& params = {});
    const DatasetDefinition& masterQuery() const;

    ReportDevice device() const { return m_device; }
    void setDevice(ReportDevice device) { m_device = device; }
    // Mode 0 sets the printer, 1 the screen; any other mode leaves the device as it is.
    void setOutputMode(int mode) { m_device = ReportDevices::fromMode(mode, m_device); }

    // Reads the data and lays out the pages. Throws AppError: the database cannot be opened,
    // a statement fails.
    ReportDocument build(const TextMeasurer& measurer, const LayoutContext& context = {}) const;
    // Builds with the real fonts and sends the pages to the device; returns when the output is
    // done (the preview closed). Throws as build(), and when printing fails.
    void print() const;

protected:
    // The layout's own device is the screen.
    ReportForm(ReportDefinition report, QString masterDataset);

private:
    qsizetype masterIndex() const; // throws AppError when the report lacks the dataset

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
