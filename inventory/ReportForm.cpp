/*
 * Holds one report's definition and the name of its master dataset. The constructor checks that
 * this dataset exists, and setMasterQuery() rewrites its statement. build() opens its own
 * connection for each call and runs the report engine. print() builds with real fonts before
 * sending to the device.
 */
#include "ReportForm.h"

#include "InventoryDatabase.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportEngine.h"

ReportForm::ReportForm(ReportDefinition report, QString masterDataset)
    : m_directory(GetNetworkDirectory()), m_report(std::move(report)),
      m_master(std::move(masterDataset))
{
    // The index is discarded; the call is made only so that a missing master throws at
    // construction.
    masterIndex(); // a form without its master dataset is a fault of its description
}

ReportForm::~ReportForm() = default;

qsizetype ReportForm::masterIndex() const
{
    // This is a linear search by name, and the first dataset with that name wins.
    for (qsizetype i = 0; i < m_report.datasets.size(); ++i) {
        if (m_report.datasets.at(i).name == m_master)
            return i;
    }
    throw AppError(QStringLiteral("The report has no dataset \"%1\".").arg(m_master));
}

const DatasetDefinition& ReportForm::masterQuery() const
{
    return m_report.datasets.at(masterIndex());
}

void ReportForm::setMasterQuery(const QString& sql, const QVariantList& params)
{
    DatasetDefinition& dataset = m_report.datasets[masterIndex()];
    dataset.sql = sql;
    dataset.params = params;
}

ReportDocument ReportForm::build(const TextMeasurer& measurer, const LayoutContext& context) const
{
    // The connection lives only for this call and is freed once the document has been built.
    const std::unique_ptr<DatabaseConnection> connection = InventoryDatabase::open(m_directory);
    return ReportEngine::build(connection->database(), m_report, measurer, context);
}

void ReportForm::print() const
{
    const FontTextMeasurer measurer;
    ReportEngine::send(build(measurer), m_device);
}
