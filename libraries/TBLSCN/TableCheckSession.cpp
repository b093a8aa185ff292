/*
 * Keeps the state of one table check across DEF calls and turns each list into one step of it.
 * define() wraps each list in an ElementCursor for dispatch(), which routes by the first element's
 * tag: a Boolean begins a check, an address registers a describer, and while a describer runs
 * every other list goes to its DescriptionReader. The run list calls each describer in turn; each
 * one re-enters define() with its records, and the collected TableDefs then go to
 * TableRepair::run. The first error is kept and later lists are dropped until the next begin.
 */
#include "TableCheckSession.h"

#include "DescriptionReader.h"
#include "ElementCursor.h"
#include "TableRepair.h"
#include "core/AppError.h"
#include "db/TextRule.h"

#include <cstring>

#include <exception>

TableCheckSession& TableCheckSession::instance()
{
    // A function-local static gives one session for the whole process, made on first use.
    static TableCheckSession session;
    return session;
}

void TableCheckSession::define(const TblscnElement* first, qint32 lastIndex) noexcept
{
    try {
        ElementCursor list(first, lastIndex, QStringLiteral("a list given to DEF"));
        if (list.count() == 0)
            list.fail(QStringLiteral("the list is empty"));
        dispatch(list);
    } catch (const AppError& error) {
        // Only the first error is kept; later failures leave it as it is.
        if (m_error.isEmpty())
            m_error = error.message();
    } catch (const std::exception& error) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The table check failed: %1")
                          .arg(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        if (m_error.isEmpty())
            m_error = QStringLiteral("The table check failed.");
    }
}

void TableCheckSession::dispatch(ElementCursor& list)
{
    const quint8 tag = list.peekTag();
    // A begin is handled even after an error, because begin is what clears m_error.
    if (tag == TBLSCN_TAG_BOOLEAN)
        return begin(list);
    if (!m_error.isEmpty())
        return; // the report is made; the rest of this check is ignored
    if (m_stage != Stage::Begun)
        list.fail(QStringLiteral("no check has begun"));
    if (tag == TBLSCN_TAG_ADDRESS)
        return registerDescriber(list);
    // While describeTables() runs a describer, every list that is neither a begin nor an address
    // is a record of that table.
    if (m_describing != nullptr) {
        m_describing->read(list);
        return;
    }
    // The run list is a single integer element holding TBLSCN_RECORD_RUN.
    if (list.peekInteger() == TBLSCN_RECORD_RUN && list.count() == 1)
        return run(list);
    list.fail(QStringLiteral("neither a check, a table nor a record of a described table"));
}

void TableCheckSession::begin(ElementCursor& list)
{
    // A begin from inside a describer or a run is refused, so the state the run is using is not
    // cleared under it.
    if (m_describing != nullptr || m_running)
        list.fail(QStringLiteral("a check cannot begin while one runs"));
    // The stage drops to Idle before the list is read, so a refused begin leaves no check begun.
    m_stage = Stage::Idle;
    m_registrations.clear();
    m_error.clear();
    m_problems.clear();
    list.setWhat(QStringLiteral("the check's list"));
    list.boolean();
    m_directory = list.longText();
    list.expectEnd();
    if (m_directory.isEmpty())
        list.fail(QStringLiteral("an empty database directory"));
    m_stage = Stage::Begun;
}

void TableCheckSession::registerDescriber(ElementCursor& list)
{
    list.setWhat(QStringLiteral("a table's registration"));
    if (m_describing != nullptr || m_running)
        list.fail(QStringLiteral("a table cannot be registered while the check runs"));
    Registration registration;
    registration.describer = list.procedure();
    registration.fileName = list.shortText();
    list.expectEnd();
    if (registration.fileName.isEmpty())
        list.fail(QStringLiteral("a table without a name"));
    for (const Registration& other : m_registrations) {
        // Names are compared without case, so "Parts.DB" and "parts.db" count as the same table.
        if (other.fileName.compare(registration.fileName, Qt::CaseInsensitive) == 0)
            list.fail(QStringLiteral("\"%1\" is registered twice").arg(other.fileName));
    }
    m_registrations << registration;
}

QList<TableDef> TableCheckSession::describeTables()
{
    QList<TableDef> tables;
    for (const Registration& registration : m_registrations) {
        DescriptionReader reader(registration.fileName);
        // m_describing points at a reader on this stack frame only while its describer runs; it is
        // reset right after, and run() resets it when an exception passes.
        m_describing = &reader;
        registration.describer(); // passes its records back through define()
        m_describing = nullptr;
        // Refused records reach m_error through define() rather than as exceptions here, so
        // m_error is checked after each describer.
        if (!m_error.isEmpty())
            return {};
        tables << reader.finish();
    }
    return tables;
}

void TableCheckSession::run(ElementCursor& list)
{
    if (m_running)
        list.fail(QStringLiteral("the check is running already"));
    if (m_registrations.isEmpty())
        list.fail(QStringLiteral("no table was registered"));
    m_running = true;
    try {
        const QList<TableDef> tables = describeTables();
        if (m_error.isEmpty()) {
            // m_error becomes the problems joined by spaces, so an empty problem list leaves no
            // error, and report() can tell repair sentences apart from a refusal.
            m_problems = TableRepair::run(m_directory, tables);
            m_error = m_problems.join(QLatin1Char(' '));
        }
    } catch (...) {
        // The flags are reset before rethrowing, so a later begin is not refused as starting while
        // one runs.
        m_describing = nullptr;
        m_running = false;
        throw;
    }
    m_running = false;
    m_stage = Stage::Done;
}

void TableCheckSession::report(unsigned char* buffer, qint32 capacity) const noexcept
{
    if (buffer == nullptr || capacity < 0)
        return;
    // room is the smaller of capacity and TBLSCN_ERROR_CAPACITY; a capacity of 0 gives room 0.
    const int room = int(qMin(qsizetype(capacity), qsizetype(TBLSCN_ERROR_CAPACITY)));
    QByteArray text;
    try {
        // Whole sentences while they fit, never a word cut in two.
        if (!m_problems.isEmpty() && m_error == m_problems.join(QLatin1Char(' ')))
            text = TextRule::fitSentences(m_problems, room);
        else if (!m_error.isEmpty() || m_stage == Stage::Done)
            text = TextRule::fitSentences({m_error}, room);
        else
            text = QByteArrayLiteral("The table check was not run.");
    } catch (...) {
        text = QByteArrayLiteral("The table check failed.");
    }
    const qsizetype length = qMin(text.size(), qsizetype(room));
    // Byte 0 carries the length and the text follows it, so the buffer must hold room plus one
    // bytes; with room 0, only a length byte of 0 is written.
    buffer[0] = static_cast<unsigned char>(length);
    std::memcpy(buffer + 1, text.constData(), size_t(length));
}
