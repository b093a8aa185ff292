#include "Dataset.h"

#include "db/StoredValue.h"

#include "FieldValue.h"
#include "KeysetOrder.h"
#include "core/AppError.h"
#include "db/DatabaseConnection.h"
#include "db/RowStatement.h"
#include "db/SchemaBuilder.h"
#include "db/WriteTransaction.h"
#include "ui/ErrorGuard.h"

#include <QScopeGuard>
#include <QSqlRecord>
#include <QtDebug>

namespace {
// Rows read per extra block while searching for a row; grows so a far row costs few reads.
constexpr int MaxSearchBlock = 4096;

// Blocks read ahead at most for a caller that reads on block after block (fetchMore).
constexpr int MaxReadAheadBlocks = 16;

// A window longer than this many blocks is placed afresh around the current row when it is
// read again, rather than read again whole; and keeps this many blocks after that row.
constexpr int WideWindow = 8;

// Sets a flag for a scope: suppresses rowsAppended while the window is being rebuilt, since
// grids hear rowsReplaced once it is done.
class ScopedFlag
{
public:
    explicit ScopedFlag(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~ScopedFlag() { m_flag = m_old; }

private:
    bool& m_flag;
    bool m_old;
};
} // namespace

void Dataset::Block::append(Block&& later)
{
    if (later.keys.isEmpty())
        return;
    if (keys.isEmpty())
        firstPlace = std::move(later.firstPlace);
    lastPlace = std::move(later.lastPlace);
    const bool withValues = values.size() == keys.size() && !keys.isEmpty();
    const bool laterWithValues = later.values.size() == later.keys.size();
    if (withValues || laterWithValues) {
        values.resize(keys.size());
        if (laterWithValues)
            values.append(std::move(later.values));
        else
            values.resize(keys.size() + later.keys.size());
    }
    keys.append(std::move(later.keys));
}

Dataset::Dataset(QObject* parent) : QObject(parent) {}

Dataset::~Dataset()
{
    for (const QPointer<Dataset>& detail : std::as_const(m_details)) {
        if (detail)
            detail->m_master = nullptr;
    }
    if (m_master)
        m_master->removeDetail(this);
    releaseStatements();
}

void Dataset::setConnection(DatabaseConnection* connection)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the connection of an open dataset."));
    m_connection = connection;
}

void Dataset::setBlockSize(int rows)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot change the block size of an open dataset."));
    m_blockSize = qMax(1, rows);
}

void Dataset::addLookupField(const LookupFieldDef& def)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot add a field to an open dataset."));
    if (!def.source)
        throw AppError(QStringLiteral("The lookup field '%1' has no source.").arg(def.name));
    for (const LookupFieldDef& d : std::as_const(m_lookupDefs))
        if (d.name == def.name)
            throw AppError(QStringLiteral("The field '%1' is declared twice.").arg(def.name));
    for (const CalculatedFieldDef& d : std::as_const(m_calculatedDefs))
        if (d.name == def.name)
            throw AppError(QStringLiteral("The field '%1' is declared twice.").arg(def.name));
    m_lookupDefs.append(def);
}

void Dataset::addCalculatedField(const CalculatedFieldDef& def)
{
    if (isActive())
        throw AppError(QStringLiteral("Cannot add a field to an open dataset."));
    for (const LookupFieldDef& d : std::as_const(m_lookupDefs))
        if (d.name == def.name)
            throw AppError(QStringLiteral("The field '%1' is declared twice.").arg(def.name));
    for (const CalculatedFieldDef& d : std::as_const(m_calculatedDefs))
        if (d.name == def.name)
            throw AppError(QStringLiteral("The field '%1' is declared twice.").arg(def.name));
    m_calculatedDefs.append(def);
}

void Dataset::buildFields()
{
    m_fields = m_layout.fields;
    m_columnCount = int(m_layout.fields.size());
    for (const LookupFieldDef& def : std::as_const(m_lookupDefs)) {
        DatasetField f;
        f.name = def.name;
        f.kind = DatasetField::Kind::Lookup;
        f.size = def.size;
        f.readOnly = true;
        m_fields.append(f);
    }
    for (const CalculatedFieldDef& def : std::as_const(m_calculatedDefs)) {
        DatasetField f;
        f.name = def.name;
        f.kind = DatasetField::Kind::Calculated;
        f.type = def.type;
        f.size = def.size;
        f.readOnly = true;
        m_fields.append(f);
    }
    m_fieldIndex.clear();
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fieldIndex.contains(m_fields.at(i).name))
            throw AppError(
                QStringLiteral("The field '%1' is declared twice.").arg(m_fields.at(i).name));
        m_fieldIndex.insert(m_fields.at(i).name, i);
    }
    for (const LookupFieldDef& def : std::as_const(m_lookupDefs)) {
        const DatasetField* key = field(def.keyField);
        if (!key || key->kind != DatasetField::Kind::Data)
            throw AppError(QStringLiteral("The lookup field '%1' needs a key field '%2'.")
                               .arg(def.name, def.keyField));
    }
}

void Dataset::open()
{
    if (isActive())
        return;
    Q_EMIT beforeOpen();
    if (!m_connection || !m_connection->database().isOpen())
        throw AppError(QStringLiteral("The database is not open."));
    try {
        m_layout = describe();
        buildFields();
        ScopedFlag replacing(m_replacing);
        clearRows();
        m_atEnd = false;
        restartReading();
        readOn(m_blockSize);
        m_state = State::Browse;
        setCurrent(isEmpty() ? -1 : 0);
    } catch (...) {
        m_state = State::Inactive;
        clearRows();
        releaseStatements();
        m_fields.clear();
        m_fieldIndex.clear();
        throw;
    }
    connectLookupSources(true);
    Q_EMIT stateChanged(m_state);
    announceReread(true, true);
}

void Dataset::close()
{
    if (!isActive())
        return;
    checkBrowseMode();
    connectLookupSources(false);
    clearRows();
    releaseStatements();
    m_lookupCache.clear();
    m_state = State::Inactive;
    Q_EMIT stateChanged(m_state);
    announceReread(true, true);
    m_fields.clear();
    m_fieldIndex.clear();
}

void Dataset::announceReread(bool scrolled, bool rereadDetails)
{
    Q_EMIT rowsReplaced();
    notifyDetails(rereadDetails);
    if (scrolled)
        Q_EMIT afterScroll();
    Q_EMIT currentValuesChanged();
    Q_EMIT storedRowsChanged();
}

const DatasetField* Dataset::field(const QString& name) const
{
    // Grids and links ask with the field's own name, which shares its text: found by address
    // before the name is hashed.
    // They mostly ask field after field, so the search starts after the field found last.
    const qsizetype count = m_fields.size();
    qsizetype at = m_lastField;
    for (qsizetype i = 0; i < count; ++i) {
        if (++at >= count)
            at = 0;
        const DatasetField& f = m_fields.at(at);
        if (f.name.constData() == name.constData() && f.name.size() == name.size()) {
            m_lastField = at;
            return &f;
        }
    }
    const auto it = m_fieldIndex.constFind(name);
    return it == m_fieldIndex.constEnd() ? nullptr : &m_fields.at(*it);
}

const DatasetField& Dataset::fieldByName(const QString& name) const
{
    if (const DatasetField* f = field(name))
        return *f;
    throw AppError(QStringLiteral("Field '%1' not found.").arg(name));
}

// A caller reading on block after block (a grid scrolled to its end again and again, an export)
// has the rows after them read ahead in one statement, more blocks each time up to
// MaxReadAheadBlocks: a statement costs a seek and a read snapshot of its own beside its rows.
// The window still grows a block a call; rows read ahead wait for the next calls and are
// dropped, as the window's rows are, whenever it is read again, so another program's change
// shows at the next refresh as it does for the rows already read.
bool Dataset::fetchMore()
{
    if (!isActive() || m_atEnd)
        return false;
    const int before = rowCount();
    ++m_fetchRun;
    const int ahead = canPosition() && m_fetchRun > 1
                          ? m_blockSize * qMin(1 << qMin(m_fetchRun - 1, 16), MaxReadAheadBlocks)
                          : 0;
    readOn(m_blockSize, ahead);
    return rowCount() > before;
}

void Dataset::startWindow(int base, const Block& block, bool atEnd)
{
    clearRows();
    m_base = base;
    m_keys = block.keys;
    m_values = block.values.size() == block.keys.size() ? block.values
                                                        : QList<StoredRow>(block.keys.size());
    if (!block.keys.isEmpty()) {
        m_firstPlace = block.firstPlace;
        m_lastPlace = block.lastPlace;
    }
    m_atEnd = atEnd;
}

void Dataset::readOn(int limit, int ahead)
{
    if (m_atEnd)
        return;
    const int first = rowCount();
    int wanted = limit;
    bool atEnd = false;
    // The rows read ahead before come first; a statement reads after them.
    if (const int waiting = int(m_ahead.keys.size()) - m_aheadFrom; waiting > 0) {
        const int taken = limit < 0 ? waiting : qMin(limit, waiting);
        appendRows(m_ahead, m_aheadFrom, taken);
        m_aheadFrom += taken;
        if (limit >= 0)
            wanted -= taken;
        if (m_aheadFrom == m_ahead.keys.size()) {
            atEnd = m_ahead.atEnd;
            m_ahead = Block();
            m_aheadFrom = 0;
        }
    }
    if (wanted != 0 && !atEnd && m_ahead.keys.isEmpty()) {
        const int asked = wanted >= 0 && ahead > wanted ? ahead : wanted;
        Block read;
        try {
            m_readingAhead = asked != wanted;
            const auto done = qScopeGuard([this] { m_readingAhead = false; });
            read = readAfter(m_lastPlace, asked);
        } catch (...) {
            // The rows read ahead before are in the window: grids hear of them all the same.
            if (rowCount() > first && !m_replacing)
                Q_EMIT rowsAppended(first, rowCount() - 1);
            throw;
        }
        atEnd = read.atEnd || (asked >= 0 && read.keys.size() < asked);
        // Rows beyond those wanted wait for the next read on; their places are known from
        // their values.
        if (wanted >= 0 && read.keys.size() > wanted && read.values.size() == read.keys.size()) {
            appendRows(read, 0, wanted);
            m_ahead = std::move(read);
            m_ahead.atEnd = atEnd;
            m_aheadFrom = wanted;
            atEnd = false;
        } else {
            appendRows(read, 0, int(read.keys.size()));
        }
    }
    m_atEnd = atEnd;
    if (rowCount() > first && !m_replacing)
        Q_EMIT rowsAppended(first, rowCount() - 1);
}

// Appends `count` rows of a block from `from` on to the window, with the places of its ends.
void Dataset::appendRows(const Block& block, int from, int count)
{
    if (count <= 0)
        return;
    const bool withValues = block.values.size() == block.keys.size();
    if (m_keys.isEmpty())
        m_firstPlace = from == 0 ? block.firstPlace : placeOf(block.values.at(from));
    const int end = from + count;
    m_lastPlace =
        end == block.keys.size() ? block.lastPlace : placeOf(block.values.at(end - 1));
    for (int i = from; i < end; ++i) {
        m_keys.append(block.keys.at(i));
        m_values.append(withValues ? block.values.at(i) : StoredRow());
    }
}

// Reads the rows just before the window. They were counted when the window was placed; when
// another program has added or removed rows before it since, the count no longer holds, so
// the rows are read again (soon, not while a grid is painting).
void Dataset::readBack(int limit)
{
    if (m_base == 0 || m_gapBefore)
        return;
    const int wanted = qMin(limit, m_base);
    const bool toFirst = wanted == m_base;
    Block block = readBefore(m_firstPlace, toFirst ? wanted + 1 : wanted);
    const qsizetype extra = block.keys.size() - wanted;
    if (extra > 0) {
        block.keys.remove(0, extra);
        if (!block.values.isEmpty())
            block.values.remove(0, extra);
    }
    const int read = int(block.keys.size());
    m_keys = block.keys + m_keys;
    m_values = (block.values.size() == read ? block.values : QList<StoredRow>(read)) + m_values;
    // Rows beyond those counted come only when reading to the first row, which leaves nothing
    // to read back before the window: its first place is not needed again.
    if (read > 0)
        m_firstPlace = extra > 0 ? QVariantList() : block.firstPlace;
    m_base -= read;
    if (extra > 0 || read < wanted) {
        m_gapBefore = true;
        scheduleReread();
    }
}

bool Dataset::ensureRead(int row)
{
    int limit = m_blockSize;
    while (row < m_base && !m_gapBefore) {
        const int base = m_base;
        // Straight to the row when it is near; in growing blocks when it is far.
        readBack(qMax(limit, qMin(base - row + m_blockSize / 2, MaxSearchBlock)));
        if (m_base == base)
            break;
        limit = qMin(limit * 2, MaxSearchBlock);
    }
    return row >= m_base;
}

void Dataset::scheduleReread()
{
    if (m_rereadScheduled)
        return;
    m_rereadScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_rereadScheduled = false;
            ErrorGuard::runQuietly(QStringLiteral("Reading %1 again").arg(objectName()),
                                   [this] { rereadKeepingCurrent(); });
        },
        Qt::QueuedConnection);
}

// Places the window on the row with this key: a block before it, the row, and `after` rows
// after it. Reads everything first, so a failure leaves the window as it was.
bool Dataset::windowAround(const QVariantList& key, int after)
{
    const QList<StoredRow> found = readValues({key});
    if (found.isEmpty() || found.first().size() != m_columnCount)
        return false;
    return windowAt(key, placeOf(found.first()), after);
}

bool Dataset::windowAt(const QVariantList& key, const QVariantList& place, int after)
{
    const int before = countBefore(place);
    const Block back = readBefore(place, qMin(m_blockSize, before));
    Block ahead = readAfter(back.keys.isEmpty() ? QVariantList() : back.lastPlace, after + 1);
    const bool atEnd = ahead.atEnd || ahead.keys.size() < after + 1;
    Block window = back;
    window.append(std::move(ahead));
    if (!window.keys.contains(key))
        return false; // another program moved or removed the row meanwhile
    startWindow(before - int(back.keys.size()), window, atEnd);
    m_windowMoved = true;
    return true;
}

void Dataset::announceWindowMove()
{
    if (!m_windowMoved)
        return;
    m_windowMoved = false;
    Q_EMIT rowsReplaced();
}

void Dataset::first()
{
    if (!isActive())
        return;
    if (m_base > 0) {
        // Reading back to the first row would read every row between: start afresh instead.
        checkBrowseMode();
        restartReading();
        const Block block = readAfter({}, m_blockSize);
        startWindow(0, block, block.atEnd || block.keys.size() < m_blockSize);
        m_windowMoved = true;
    }
    moveTo(0);
}

void Dataset::prior()
{
    moveTo(m_current - 1);
}

void Dataset::next()
{
    moveTo(m_current + 1);
}

void Dataset::last()
{
    if (!isActive())
        return;
    checkBrowseMode();
    if (!m_atEnd && canPosition()) {
        // Count the rows and read the last block, rather than every row up to it.
        const int count = countBefore({});
        if (count - rowCount() > 4 * m_blockSize) {
            const Block block = readBefore({}, qMin(m_blockSize, count));
            if (!block.keys.isEmpty()) {
                startWindow(count - int(block.keys.size()), block, true);
                m_windowMoved = true;
            }
        }
    }
    readOn(-1);
    moveTo(rowCount() - 1);
}

void Dataset::moveTo(int row)
{
    if (!isActive() || row < 0 || row >= rowCount() || (row == m_current && !m_windowMoved))
        return;
    checkBrowseMode();
    if (!ensureRead(row))
        return; // rows before the window changed: the re-read that mends it is on its way
    setCurrent(row);
    announceWindowMove();
    notifyDetails(false);
    Q_EMIT afterScroll();
    Q_EMIT currentValuesChanged();
}

void Dataset::setCurrent(int row)
{
    m_current = row;
    if (row < 0)
        return;
    storedRow(row);
    // Knowing whether a following row exists keeps isLast() exact for navigators.
    if (row == rowCount() - 1 && !m_atEnd)
        readOn(m_blockSize);
}

bool Dataset::locate(const QString& fieldName, const QVariant& value)
{
    if (!isActive())
        return false;
    const DatasetField& f = fieldByName(fieldName);
    if (f.kind != DatasetField::Kind::Data)
        throw AppError(QStringLiteral("Cannot search the field '%1'.").arg(fieldName));
    checkBrowseMode();
    QVariant bindable;
    try {
        bindable = FieldValue::toBindable(FieldDef{f.name, f.type, 0, false},
                                          FieldValue::normalise(f.type, value));
    } catch (const AppError&) {
        return false; // a value the field cannot hold is in no row
    }
    const int previous = m_current;
    const int row = findFirstRow(f, bindable);
    if (row < 0) {
        if (m_current < 0 && previous >= 0) // the search moved the window without finding it
            moveTo(qMin(previous, rowCount() - 1));
        return false;
    }
    if (m_current < 0)
        m_windowMoved = true; // the search moved the window: the move below tells the grids
    moveTo(row);
    return m_current == row;
}

QVariant Dataset::value(const QString& fieldName)
{
    return m_current < 0 ? QVariant() : valueAt(m_current, fieldName);
}

QVariant Dataset::valueAt(int row, const QString& fieldName)
{
    if (row < 0 || row >= rowCount())
        return {};
    const DatasetField* f = field(fieldName);
    if (!f)
        return {};
    // Grids read every cell here: a data field of a row already read, and not being edited,
    // is converted straight from its stored value.
    if (f->kind == DatasetField::Kind::Data && row >= m_base &&
        (row != m_current || m_state != State::Edit)) {
        const StoredRow& stored = m_values.at(row - m_base);
        if (!stored.isEmpty())
            return FieldValue::fromStorage(f->type, stored, f->column);
    }
    try {
        return typedValue(row, *f);
    } catch (const AppError& e) {
        reportReadFailure(e.message());
        return {};
    }
}

void Dataset::reportReadFailure(const QString& message)
{
    if (m_readFailureReported)
        return;
    m_readFailureReported = true;
    QMetaObject::invokeMethod(
        this, [message] { ErrorGuard::run([&] { throw AppError(message); }); },
        Qt::QueuedConnection);
}

QVariant Dataset::typedValue(int row, const DatasetField& f)
{
    switch (f.kind) {
    case DatasetField::Kind::Data:
        if (row == m_current && m_state == State::Edit)
            return m_pending.at(f.column);
        return FieldValue::fromStorage(f.type, storedRow(row), f.column);
    case DatasetField::Kind::Lookup:
        return lookupFieldValue(row, f);
    case DatasetField::Kind::Calculated:
        return calculatedValue(row, f);
    }
    return {};
}

QVariant Dataset::lookupFieldValue(int row, const DatasetField& f)
{
    for (const LookupFieldDef& def : std::as_const(m_lookupDefs)) {
        if (def.name != f.name)
            continue;
        // A key with no row is blank; a failed read is an error, never a blank.
        const QVariant key = typedValue(row, fieldByName(def.keyField));
        return def.source->lookupValue(def.sourceKeyField, key, def.resultField);
    }
    return {};
}

QVariant Dataset::calculatedValue(int row, const DatasetField& f)
{
    for (const CalculatedFieldDef& def : std::as_const(m_calculatedDefs)) {
        if (def.name != f.name || !def.compute)
            continue;
        const FieldReader reader = [this, row, &f](const QString& name) -> QVariant {
            const DatasetField* other = field(name);
            if (!other || other->name == f.name)
                return {};
            return typedValue(row, *other);
        };
        return def.compute(reader);
    }
    return {};
}

const Dataset::StoredRow& Dataset::storedRow(int row)
{
    if (m_blankRow.isEmpty() || m_blankRow.size() != m_columnCount)
        m_blankRow = StoredRow::fromValues(QVariantList(m_columnCount));
    // A failed read throws: a row that cannot be read must never pass for a blank one.
    if (!ensureRead(row))
        return m_blankRow;
    if (!m_values.at(row - m_base).isEmpty())
        return m_values.at(row - m_base);
    // Read the block around the row in one statement: a grid shows its neighbours next.
    const int first = qMax(m_base, row - row % m_blockSize);
    const int end = qMin(rowCount(), first + m_blockSize);
    QList<int> rows;
    QList<QVariantList> keys;
    for (int r = first; r < end; ++r) {
        if (m_values.at(r - m_base).isEmpty()) {
            rows.append(r);
            keys.append(keyAt(r));
        }
    }
    const QList<StoredRow> values = readValues(keys);
    for (int i = 0; i < rows.size(); ++i) {
        // A row another user deleted since its key was read shows blank until a re-read.
        m_values[rows.at(i) - m_base] =
            values.value(i).size() == m_columnCount ? values.at(i) : m_blankRow;
    }
    return m_values.at(row - m_base);
}

bool Dataset::canModify() const
{
    return isActive() && m_current >= 0 && !m_layout.writeTable.isEmpty() &&
           !m_layout.keyColumns.isEmpty();
}

void Dataset::edit()
{
    if (m_state == State::Edit)
        return;
    if (!isActive() || m_current < 0)
        throw AppError(QStringLiteral("There is no row to edit."));
    if (!canModify())
        throw AppError(QStringLiteral("This list cannot be edited."));
    Q_EMIT beforeEdit();
    const StoredRow stored = storedRow(m_current);
    m_pending = QVariantList(m_columnCount);
    for (const DatasetField& f : std::as_const(m_layout.fields))
        m_pending[f.column] = FieldValue::fromStorage(f.type, stored.value(f.column));
    setState(State::Edit);
    Q_EMIT afterEdit();
}

void Dataset::setValue(const QString& fieldName, const QVariant& value)
{
    if (m_state != State::Edit)
        throw AppError(QStringLiteral("The row is not being edited."));
    const DatasetField& f = fieldByName(fieldName);
    if (f.kind != DatasetField::Kind::Data || f.readOnly)
        throw AppError(QStringLiteral("Field '%1' cannot be modified.").arg(fieldName));
    m_pending[f.column] = FieldValue::normalise(f.type, value);
    Q_EMIT fieldValueChanged(fieldName);
    Q_EMIT rowChanged(m_current);
}

bool Dataset::isModified()
{
    if (m_state != State::Edit)
        return false;
    const StoredRow stored = storedRow(m_current);
    for (const DatasetField& f : std::as_const(m_layout.fields)) {
        if (m_pending.at(f.column) != FieldValue::fromStorage(f.type, stored.value(f.column)))
            return true;
    }
    return false;
}

void Dataset::post()
{
    if (m_state != State::Edit)
        return;
    Q_EMIT beforePost();
    const QVariantList stored = storedValues(m_current);
    QList<int> changed;
    QVariantList newValues;
    for (const DatasetField& f : std::as_const(m_layout.fields)) {
        const QVariant pending = m_pending.at(f.column);
        if (f.required && StoredValue::isBlank(pending))
            throw AppError(QStringLiteral("Field '%1' must have a value.").arg(f.name));
        if (f.readOnly)
            continue;
        const QVariant bindable =
            FieldValue::toBindable(FieldDef{f.name, f.type, f.size, f.required}, pending);
        if (bindable != FieldValue::fromStorage(f.type, stored.value(f.column))) {
            changed.append(f.column);
            newValues.append(bindable);
        }
    }
    bool moves = false;
    if (!changed.isEmpty()) {
        writeChanges(changed, newValues);
        QVariantList updated = stored;
        for (int i = 0; i < changed.size(); ++i) {
            const int column = changed.at(i);
            updated[column] = FieldValue::toStorage(newValues.at(i));
            moves = moves || placementColumns().contains(column);
        }
        m_values[m_current - m_base] = StoredRow::fromValues(updated);
        m_lookupCache.clear();
    }
    m_pending.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    if (moves)
        reread(Keep::CurrentRow);
    else
        Q_EMIT currentValuesChanged();
    if (!changed.isEmpty())
        Q_EMIT storedRowsChanged();
    Q_EMIT afterPost();
}

const DatasetField& Dataset::fieldAtColumn(int column) const
{
    for (const DatasetField& f : m_layout.fields) {
        if (f.column == column)
            return f;
    }
    throw AppError(QStringLiteral("No field at column %1.").arg(column));
}

namespace {
// Text read from bytes that are not valid UTF-8 comes back with U+FFFD in their place; bound
// again it no longer equals what is stored, so such a value is compared as read instead.
bool readLossily(const QVariant& stored)
{
    return stored.typeId() == QMetaType::QString &&
           stored.toString().contains(QChar::ReplacementCharacter);
}

const QString ConflictMessage = QStringLiteral(
    "Your changes were not saved: another user has changed or deleted this row since it was "
    "read. Cancel your changes and refresh to see the row as it is now.");
} // namespace

void Dataset::writeChanges(const QList<int>& columns, const QVariantList& newValues)
{
    const QVariantList stored = storedValues(m_current);
    QStringList sets;
    QStringList keyConditions;
    QVariantList keyBinds;
    QStringList conditions;
    QVariantList binds = newValues;
    QList<int> readBack;
    for (int column : columns)
        sets << SchemaBuilder::quoted(fieldAtColumn(column).name) + QLatin1String(" = ?");
    for (int column : m_layout.keyColumns) {
        keyConditions << SchemaBuilder::quoted(fieldAtColumn(column).name) + QLatin1String(" = ?");
        keyBinds << stored.at(column);
    }
    conditions = keyConditions;
    binds += keyBinds;
    // The original of each written field must still be there: otherwise another user changed
    // it (or deleted the row) since it was read, and writing would lose their change. BINARY,
    // so a change of letter case also counts.
    for (int column : columns) {
        if (readLossily(stored.at(column))) {
            readBack << column;
            continue;
        }
        // A server compares text by its bytes whatever the collation.
        conditions << SchemaBuilder::quoted(fieldAtColumn(column).name) +
                          KeysetOrder::nullSafeEqual(m_connection->engine()) +
                          (m_connection->onServer() ? QStringLiteral("?")
                                                    : QStringLiteral("? COLLATE BINARY"));
        binds << stored.at(column);
    }
    const QString sql =
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(SchemaBuilder::quoted(m_layout.writeTable), sets.join(QLatin1String(", ")),
                 conditions.join(QLatin1String(" AND ")));
    WriteTransaction transaction(*m_connection);
    if (!readBack.isEmpty() && !unchangedSinceRead(readBack, stored, keyConditions, keyBinds))
        throw AppError(ConflictMessage);
    RowStatement& update = statement(sql);
    update.bind(binds);
    const int changedRows = update.execute(QStringLiteral("Saving the row"));
    if (changedRows != 1)
        throw AppError(ConflictMessage);
    transaction.commit();
}

// Inside the write transaction, so nothing changes between this read and the write.
bool Dataset::unchangedSinceRead(const QList<int>& columns, const QVariantList& stored,
                                 const QStringList& keyConditions, const QVariantList& keyBinds)
{
    QStringList names;
    for (int column : columns)
        names << SchemaBuilder::quoted(fieldAtColumn(column).name);
    const QList<QVariantList> rows = selectRows(
        QStringLiteral("SELECT %1 FROM %2 WHERE %3")
            .arg(names.join(QLatin1String(", ")), SchemaBuilder::quoted(m_layout.writeTable),
                 keyConditions.join(QLatin1String(" AND "))),
        keyBinds, QStringLiteral("Saving the row"));
    if (rows.size() != 1)
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        if (rows.first().at(i) != stored.at(columns.at(i)))
            return false;
    }
    return true;
}

void Dataset::cancel()
{
    if (m_state != State::Edit)
        return;
    m_pending.clear();
    setState(State::Browse);
    Q_EMIT rowChanged(m_current);
    Q_EMIT currentValuesChanged();
    Q_EMIT afterCancel();
}

void Dataset::revert(const QString& fieldName)
{
    if (m_state != State::Edit)
        return;
    const DatasetField& f = fieldByName(fieldName);
    if (f.kind == DatasetField::Kind::Data)
        m_pending[f.column] = FieldValue::fromStorage(f.type, storedRow(m_current).value(f.column));
    if (!isModified()) {
        cancel();
        return;
    }
    Q_EMIT fieldValueChanged(fieldName);
    Q_EMIT rowChanged(m_current);
}

void Dataset::checkBrowseMode()
{
    for (const QPointer<Dataset>& detail : std::as_const(m_details)) {
        if (detail)
            detail->checkBrowseMode();
    }
    post();
}

void Dataset::refresh()
{
    if (!isActive())
        return;
    checkBrowseMode();
    reread(Keep::CurrentRow);
    Q_EMIT afterRefresh();
}

void Dataset::rereadFromStart()
{
    if (!isActive())
        return;
    checkBrowseMode();
    reread(Keep::Nothing);
}

void Dataset::rereadKeepingCurrent()
{
    if (!isActive())
        return;
    checkBrowseMode();
    reread(Keep::CurrentRow);
}

// Reads the window again. A small window at the start is read again whole, so a grid keeps
// what it shows; a long or deep one is placed afresh around the current row, so a re-read
// costs a few blocks however far the cursor is.
void Dataset::reread(Keep keep)
{
    const int oldRow = keep == Keep::CurrentRow ? m_current : -1;
    const int oldCount = rowCount();
    QVariantList oldKey;
    QVariantList oldValues;
    if (oldRow >= 0) {
        oldKey = keyAt(oldRow);
        oldValues = storedValues(oldRow);
    }
    const QVariantList previousKey = m_current >= 0 ? keyAt(m_current) : QVariantList();
    const int previousRow = m_current;
    {
        ScopedFlag replacing(m_replacing);
        m_lookupCache.clear();
        restartReading();
        int row = -1;
        const bool wide = m_base > 0 || oldCount > WideWindow * m_blockSize;
        if (wide && canPosition() && !oldKey.isEmpty()) {
            std::optional<QVariantList> target = oldKey;
            if (!holdsKey(oldKey))
                target = neighbourKey(oldValues);
            const int after = qBound(m_blockSize, oldCount - oldRow - 1, WideWindow * m_blockSize);
            if (target && windowAround(*target, after))
                row = findKeyInRead(*target);
        }
        if (row < 0) {
            int count = keep == Keep::CurrentRow ? qMax(oldCount, m_blockSize) : m_blockSize;
            if (canPosition())
                count = qMin(count, WideWindow * m_blockSize);
            const Block block = readAfter({}, count);
            startWindow(0, block, block.atEnd || block.keys.size() < count);
            row = isEmpty() ? -1 : 0;
            if (oldRow >= 0 && !isEmpty()) {
                row = oldKey.isEmpty() ? -1 : seekKey(oldKey);
                if (row < 0 && !oldKey.isEmpty()) {
                    if (const auto neighbour = neighbourKey(oldValues))
                        row = seekKey(*neighbour);
                }
                if (row < 0)
                    row = qMin(oldRow, rowCount() - 1);
            }
        }
        m_windowMoved = false;
        setCurrent(row);
    }
    const bool scrolled =
        m_current != previousRow || (m_current >= 0 && keyAt(m_current) != previousKey);
    announceReread(scrolled, true);
}

int Dataset::findKeyInRead(const QVariantList& key) const
{
    const qsizetype i = m_keys.indexOf(key);
    return i < 0 ? -1 : m_base + int(i);
}

int Dataset::seekKey(const QVariantList& key)
{
    return seekKey(key, {});
}

int Dataset::seekKey(const QVariantList& key, const QVariantList& place)
{
    int row = findKeyInRead(key);
    if (row >= 0 || (place.isEmpty() && !holdsKey(key)))
        return row;
    if (canPosition()) {
        const int current = m_current;
        const QVariantList currentKey = current >= 0 ? keyAt(current) : QVariantList();
        // A block from the row on: it is read with its values, which are shown next.
        const int after = m_blockSize - 1;
        if (!(place.isEmpty() ? windowAround(key, after) : windowAt(key, place, after)))
            return -1;
        m_current = currentKey.isEmpty() ? -1 : findKeyInRead(currentKey);
        return findKeyInRead(key);
    }
    int limit = m_blockSize;
    while (row < 0 && !m_atEnd) {
        const int from = int(m_keys.size());
        readOn(limit);
        const qsizetype i = m_keys.indexOf(key, from);
        row = i < 0 ? -1 : m_base + int(i);
        limit = qMin(limit * 2, qMax(m_blockSize, MaxSearchBlock));
    }
    return row;
}

int Dataset::scanRows(const std::function<bool(const StoredRow& stored)>& matches)
{
    int limit = m_blockSize;
    for (int row = 0;; ++row) {
        if (row >= rowCount()) {
            if (m_atEnd)
                return -1;
            readOn(limit);
            limit = qMin(limit * 2, qMax(m_blockSize, MaxSearchBlock));
            if (row >= rowCount())
                return -1;
        }
        if (matches(storedRow(row)))
            return row;
    }
}

int Dataset::findFirstRow(const DatasetField& f, const QVariant& bindable)
{
    return scanRows([&](const StoredRow& stored) {
        return FieldValue::fromStorage(f.type, stored.value(f.column)) == bindable;
    });
}

std::optional<QVariantList> Dataset::storedRowWhere(const DatasetField& f, const QVariant& bindable)
{
    const int row = findFirstRow(f, bindable);
    if (row < 0)
        return std::nullopt;
    return storedValues(row);
}

Dataset::Block Dataset::readBefore(const QVariantList& place, int limit)
{
    Q_UNUSED(place)
    Q_UNUSED(limit)
    return {};
}

int Dataset::countBefore(const QVariantList& place)
{
    Q_UNUSED(place)
    return 0;
}

QVariantList Dataset::placeOf(const StoredRow& stored)
{
    Q_UNUSED(stored)
    return {};
}

QList<Dataset::StoredRow> Dataset::readValues(const QList<QVariantList>& keys)
{
    Q_UNUSED(keys)
    return {};
}

bool Dataset::holdsKey(const QVariantList& key)
{
    Q_UNUSED(key)
    return true;
}

std::optional<QVariantList> Dataset::neighbourKey(const QVariantList& goneValues)
{
    Q_UNUSED(goneValues)
    return std::nullopt;
}

QVariant Dataset::lookupValue(const QString& keyField, const QVariant& key,
                              const QString& resultField)
{
    if (!isActive() || StoredValue::isBlank(key))
        return {};
    const DatasetField& keyDef = fieldByName(keyField);
    const DatasetField& resultDef = fieldByName(resultField);
    if (keyDef.kind != DatasetField::Kind::Data || resultDef.kind != DatasetField::Kind::Data)
        return {};
    const QVariant bindable = FieldValue::normalise(keyDef.type, key);
    const QString cacheKey = keyField + QChar(0) + bindable.toString();
    auto it = m_lookupCache.find(cacheKey);
    if (it == m_lookupCache.end())
        it = m_lookupCache.insert(cacheKey, storedRowWhere(keyDef, bindable));
    if (!it->has_value())
        return {};
    return FieldValue::fromStorage(resultDef.type, it->value().value(resultDef.column));
}

void Dataset::connectLookupSources(bool connect)
{
    for (const QMetaObject::Connection& c : std::as_const(m_sourceConnections))
        disconnect(c);
    m_sourceConnections.clear();
    if (!connect)
        return;
    for (const LookupFieldDef& def : std::as_const(m_lookupDefs)) {
        m_sourceConnections << QObject::connect(def.source, &Dataset::storedRowsChanged, this,
                                                &Dataset::derivedValuesChanged);
    }
}

void Dataset::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

void Dataset::clearRows()
{
    m_base = 0;
    m_keys.clear();
    m_values.clear();
    m_firstPlace.clear();
    m_lastPlace.clear();
    m_ahead = Block();
    m_aheadFrom = 0;
    m_fetchRun = 0;
    m_pending.clear();
    m_current = -1;
    m_atEnd = true;
    m_gapBefore = false;
    m_readFailureReported = false;
}

void Dataset::addDetail(Dataset* detail)
{
    removeDetail(detail);
    m_details.append(detail);
    detail->m_master = this;
}

void Dataset::removeDetail(Dataset* detail)
{
    m_details.removeAll(detail);
    m_details.removeAll(nullptr);
    if (detail && detail->m_master == this)
        detail->m_master = nullptr;
}

void Dataset::notifyDetails(bool reread)
{
    const QList<QPointer<Dataset>> details = m_details;
    for (const QPointer<Dataset>& detail : details) {
        if (detail)
            detail->masterChanged(reread);
    }
}

RowStatement& Dataset::statement(const QString& sql)
{
    auto it = m_statements.find(sql);
    if (it == m_statements.end()) {
        auto prepared =
            std::make_shared<RowStatement>(*m_connection, sql, QStringLiteral("Reading the data"));
        it = m_statements.insert(sql, prepared);
    }
    return **it;
}

QList<QVariantList> Dataset::selectRows(const QString& sql, const QVariantList& values,
                                        const QString& what)
{
    RowStatement& prepared = statement(sql);
    prepared.bind(values);
    const QList<QVariantList> rows = prepared.rows(what);
    m_rowsRead += rows.size();
    return rows;
}

QList<QVariantList> Dataset::selectRows(const QString& sql, const QVariantMap& values,
                                        const QString& what)
{
    RowStatement& prepared = statement(sql);
    prepared.bind(values);
    const QList<QVariantList> rows = prepared.rows(what);
    m_rowsRead += rows.size();
    return rows;
}

QList<Dataset::StoredRow> Dataset::selectStoredRows(const QString& sql, const QVariantList& values,
                                                    const QString& what)
{
    RowStatement& prepared = statement(sql);
    prepared.bind(values);
    const QList<StoredRow> rows = prepared.storedRows(what);
    m_rowsRead += rows.size();
    return rows;
}

QVariant Dataset::boundLimit(int limit) const
{
    if (limit >= 0)
        return limit;
    return m_connection && m_connection->onServer() ? QVariant() : QVariant(-1);
}

void Dataset::releaseStatements()
{
    m_statements.clear();
}
