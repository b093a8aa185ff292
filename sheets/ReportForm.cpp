/*
 * Holds one report's definition and the name of its master dataset, lets an entry routine replace
 * dataset statements and label texts, and runs the report against the inventory database in the
 * form's directory. Statement and label changes edit the form's own copy of the definition in
 * place. build() and print() each open a new connection through openFor(), which checks the tables
 * first, then hand the definition to the report engine. build() closes its connection when it
 * returns; print() shares the connection with the document it starts.
 */
#include "ReportForm.h"

#include "InventoryDatabase.h"
#include "VXCommon.h"
#include "core/AppError.h"
#include "report/FontTextMeasurer.h"
#include "report/ReportEngine.h"

namespace {
// Declared ahead because the band overload and the section overload call each other through
// sub-reports.
int relabel(ReportBand& band, const QString& name, const QString& text);

int relabel(ReportSection& section, const QString& name, const QString& text)
{
    // Adds up the matches in all four bands of the section, so a caller can tell whether any label
    // was found anywhere below it.
    return relabel(section.title, name, text) + relabel(section.continuation, name, text) +
           relabel(section.detail, name, text) + relabel(section.summary, name, text);
}

// Sub-reports are shared between copies of a description: a changed one is copied first.
int relabel(ReportBand& band, const QString& name, const QString& text)
{
    int changed = 0;
    for (ReportElement& element : band.elements) {
        if (element.kind == ElementKind::Label && element.name == name) {
            element.text = text;
            ++changed;
        }
        if (element.kind == ElementKind::SubReport && element.subReport) {
            ReportSection copy = *element.subReport;
            // Only a copy that changed replaces the pointer; an unchanged copy is dropped and the
            // element keeps the original sub-report.
            if (const int inside = relabel(copy, name, text); inside > 0) {
                element.subReport = std::make_shared<const ReportSection>(std::move(copy));
                changed += inside;
            }
        }
    }
    return changed;
}

// The database for a run of `report`: a table it reads that is missing stops the run before
// anything is read, where the connection's empty stand-in would print a blank report.
std::unique_ptr<DatabaseConnection> openFor(const QString& directory,
                                            const ReportDefinition& report)
{
    auto connection = InventoryDatabase::open(directory);
    QStringList statements;
    QStringList lookedUp;
    for (const DatasetDefinition& dataset : report.datasets) {
        // A detail's place for its master's keys reads as no key.
        statements << QString(dataset.sql).replace(QLatin1String("{keys}"), QLatin1String("NULL"));
        for (const LookupField& lookup : dataset.lookups)
            lookedUp << lookup.table;
    }
    // Both the statements and the lookup tables are passed, so a table missing from either one
    // stops the run.
    InventoryDatabase::requireTables(*connection, statements, lookedUp);
    return connection;
}
} // namespace

ReportForm::ReportForm(ReportDefinition report, QString masterDataset)
    : m_directory(GetNetworkDirectory()), m_report(std::move(report)),
      m_master(std::move(masterDataset))
{
    // The index is discarded: the call is made only for the AppError it throws on a name the
    // report lacks. An empty name skips the check.
    if (!m_master.isEmpty())
        datasetIndex(m_master); // a form without its master dataset is a fault of its description
}

ReportForm::~ReportForm() = default;

SqlEngine ReportForm::engine() const
{
    // Decided from the directory stored when the form was created.
    return InventoryDatabase::onServer(m_directory) ? SqlEngine::PostgreSQL : SqlEngine::SQLite;
}

SqlEngine ReportForm::directoryEngine()
{
    // Static, so the engine can be asked for without creating a form.
    return InventoryDatabase::onServer(GetNetworkDirectory()) ? SqlEngine::PostgreSQL
                                                              : SqlEngine::SQLite;
}

qsizetype ReportForm::datasetIndex(const QString& dataset) const
{
    // Linear search; with duplicate names the first dataset wins.
    for (qsizetype i = 0; i < m_report.datasets.size(); ++i) {
        if (m_report.datasets.at(i).name == dataset)
            return i;
    }
    throw AppError(QStringLiteral("The report has no dataset \"%1\".").arg(dataset));
}

void ReportForm::setQuery(const QString& dataset, const QString& sql, const QVariantList& params)
{
    // The lookup throws before anything is assigned, so a missing dataset leaves the definition
    // unchanged.
    DatasetDefinition& definition = m_report.datasets[datasetIndex(dataset)];
    definition.sql = sql;
    definition.params = params;
}

const DatasetDefinition& ReportForm::query(const QString& dataset) const
{
    return m_report.datasets.at(datasetIndex(dataset));
}

void ReportForm::setMasterQuery(const QString& sql, const QVariantList& params)
{
    // Checked here so the error names the missing master, rather than a dataset with an empty
    // name.
    if (m_master.isEmpty())
        throw AppError(QStringLiteral("The report has no master dataset."));
    setQuery(m_master, sql, params);
}

const DatasetDefinition& ReportForm::masterQuery() const
{
    if (m_master.isEmpty())
        throw AppError(QStringLiteral("The report has no master dataset."));
    return query(m_master);
}

void ReportForm::setLabel(const QString& name, const QString& text)
{
    // All three calls run, so every matching label in the header, the footer and the body is
    // changed, not only the first one found.
    const int changed = relabel(m_report.pageHeader, name, text) +
                        relabel(m_report.pageFooter, name, text) +
                        relabel(m_report.body, name, text);
    if (changed == 0)
        throw AppError(QStringLiteral("The report has no label \"%1\".").arg(name));
}

ReportDocument ReportForm::build(const TextMeasurer& measurer, const LayoutContext& context) const
{
    // The connection is closed when build() returns, after ReportEngine::build has finished.
    const std::unique_ptr<DatabaseConnection> connection = openFor(m_directory, m_report);
    return ReportEngine::build(connection->database(), m_report, measurer, context);
}

void ReportForm::print() const
{
    // The document holds the connection until its last page is laid out.
    std::shared_ptr<DatabaseConnection> connection = openFor(m_directory, m_report);
    // An empty layout context is passed. The shared connection is the last argument, which keeps
    // it alive after this call and after the form is freed.
    ReportEngine::send(ReportEngine::start(connection->database(), m_report,
                                           std::make_shared<FontTextMeasurer>(), {}, connection),
                       m_device);
}
