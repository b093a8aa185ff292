/*
 * Turns the records that one table's describer passes, one ElementCursor per record, into a
 * TableDef, and refuses anything out of shape by failing the cursor. read() picks a handler from
 * each record's first integer. The table record must come first, because it sets the field, index
 * and check counts that every later record is measured against. Field records fill m_table.fields.
 * Index records are accepted only once every field is read, primary first. Check records are
 * accepted only once every index is read, in rising field order. finish() refuses a description
 * with fewer records than the table record counted.
 */
#include "DescriptionReader.h"

#include "ElementCursor.h"
#include "core/AppError.h"

namespace {

// The field type of a type code; false for an unknown code.
bool fieldType(qint32 code, FieldType& type)
{
    switch (code) {
    case TBLSCN_FIELD_ALPHA:
        type = FieldType::Alpha;
        return true;
    case TBLSCN_FIELD_DATE:
        type = FieldType::Date;
        return true;
    case TBLSCN_FIELD_MEMO:
        type = FieldType::Memo;
        return true;
    case TBLSCN_FIELD_LONG_INTEGER:
        type = FieldType::LongInteger;
        return true;
    case TBLSCN_FIELD_LOGICAL:
        type = FieldType::Logical;
        return true;
    case TBLSCN_FIELD_AUTOINCREMENT:
        type = FieldType::Autoincrement;
        return true;
    }
    // Any other code leaves type unchanged, and readField refuses the record when false comes
    // back.
    return false;
}

} // namespace

DescriptionReader::DescriptionReader(QString registeredName)
    : m_registeredName(std::move(registeredName))
{}

void DescriptionReader::read(ElementCursor& record)
{
    const qint32 kind = record.integer();
    // Every kind but the table record needs the table record first, since the counts it sets bound
    // the others; fail throws, so a refused record never reaches the switch.
    if (kind != TBLSCN_RECORD_TABLE && !m_haveTable)
        record.fail(QStringLiteral("a record of %1 before its table record").arg(m_registeredName));
    switch (kind) {
    case TBLSCN_RECORD_TABLE:
        return readTable(record);
    case TBLSCN_RECORD_FIELD:
        return readField(record);
    case TBLSCN_RECORD_INDEX:
        return readIndex(record);
    case TBLSCN_RECORD_CHECK:
        return readCheck(record);
    }
    // Each known kind returns from its handler, so only an unknown kind gets here.
    record.fail(QStringLiteral("no record is of kind %1").arg(kind));
}

void DescriptionReader::readTable(ElementCursor& record)
{
    // From here on, refusals name this record instead of the list as a whole.
    record.setWhat(QStringLiteral("the table record of %1").arg(m_registeredName));
    if (m_haveTable)
        record.fail(QStringLiteral("a second table record"));
    const QString fileName = record.shortText();
    // The comparison ignores case, so "components.db" passes for a registration of
    // "Components.DB"; failOnLast makes the message point at the name element just read.
    if (fileName.compare(m_registeredName, Qt::CaseInsensitive) != 0)
        record.failOnLast(QStringLiteral("it describes \"%1\"").arg(fileName));
    record.expectEmptyText();
    const QString driver = record.shortText();
    m_fieldCount = record.integer();
    m_indexCount = record.integer();
    m_checkCount = record.integer();
    record.expect(0);
    record.expect(0);
    // A table needs 1 to 255 fields and 1 to 255 indexes, at least the primary. Checks range from
    // 0 up to the field count, because each check must name a different field.
    if (driver.isEmpty() || m_fieldCount < 1 || m_fieldCount > 255 || m_indexCount < 1 ||
        m_indexCount > 255 || m_checkCount < 0 || m_checkCount > m_fieldCount)
        record.fail(QStringLiteral("an empty language driver or counts out of range"));
    record.expectEnd();
    m_table.fileName = fileName;
    m_table.languageDriver = driver;
    // This flag is set last, so a refused table record leaves it false and every later record is
    // refused as well.
    m_haveTable = true;
}

void DescriptionReader::readField(ElementCursor& record)
{
    record.setWhat(QStringLiteral("a field record of %1").arg(m_registeredName));
    // Extra field records are refused as they arrive, not in finish().
    if (m_table.fields.size() >= m_fieldCount)
        record.fail(QStringLiteral("more field records than its table record counts"));
    FieldDef field;
    field.name = record.shortText();
    // m_table.field finds a field already read under that name, so a repeated name is refused.
    if (field.name.isEmpty() || m_table.field(field.name) != nullptr)
        record.failOnLast(QStringLiteral("an empty or repeated field name"));
    const qint32 code = record.integer();
    if (!fieldType(code, field.type))
        record.failOnLast(QStringLiteral("no field type has the code %1").arg(code));
    record.expect(0);
    field.size = record.integer();
    record.expect(0);
    record.expectEnd();
    // Alpha and Memo fields take a size from 1 to 255; every other type must give exactly 1. For
    // example, Alpha of size 40 passes, while LongInteger of size 4 is refused.
    const bool sized = field.type == FieldType::Alpha || field.type == FieldType::Memo;
    if (sized ? (field.size < 1 || field.size > 255) : field.size != 1)
        record.fail(QStringLiteral("the size %1 does not suit the field \"%2\"")
                        .arg(field.size)
                        .arg(field.name));
    // At most one Autoincrement field is allowed; the loop refuses on the first earlier one it
    // finds.
    if (field.type == FieldType::Autoincrement) {
        for (const FieldDef& other : m_table.fields) {
            if (other.type == FieldType::Autoincrement)
                record.fail(QStringLiteral("a second Autoincrement field"));
        }
    }
    m_table.fields << field;
}

void DescriptionReader::readIndex(ElementCursor& record)
{
    record.setWhat(QStringLiteral("an index record of %1").arg(m_registeredName));
    // Index records come only after all m_fieldCount fields, and stop at m_indexCount.
    if (m_table.fields.size() < m_fieldCount || m_indexesRead >= m_indexCount)
        record.fail(QStringLiteral("an index record out of place"));
    // The first index record is the primary and must have no name; every later one must be named.
    const bool primary = m_indexesRead == 0;
    const QString name = record.shortText();
    if (name.isEmpty() != primary)
        record.failOnLast(primary ? QStringLiteral("the primary index first, without a name")
                                  : QStringLiteral("a secondary index without a name"));
    record.expectEmptyText();
    record.expectEmptyText();
    record.expectEmptyText();
    QStringList keyFields;
    // Key field numbers are read until the end-of-key marker or a non-integer element. Each is a
    // 1-based position among the fields read, so numbers 1 and 3 give the first and third field
    // names.
    while (record.peekTag() == TBLSCN_TAG_INTEGER && record.peekInteger() != TBLSCN_END_OF_KEY) {
        const qint32 number = record.integer();
        if (number < 1 || number > m_table.fields.size())
            record.failOnLast(QStringLiteral("no field has the number %1").arg(number));
        keyFields << m_table.fields.at(number - 1).name;
    }
    record.expect(TBLSCN_END_OF_KEY);
    const qint32 indexNumber = record.integer();
    // The element after the index number must repeat the key's length, for example 2 for a
    // two-field key.
    record.expect(qint32(keyFields.size()));
    record.expect(0);
    record.expect(TBLSCN_INDEX_BLOCK);
    record.expect(primary ? TBLSCN_INDEX_PRIMARY : TBLSCN_INDEX_SECONDARY);
    record.expectEnd();
    if (primary) {
        // The key starts with the table's Autoincrement field, which numbers the rows.
        const FieldDef* first = keyFields.isEmpty() ? nullptr : m_table.field(keyFields.first());
        // keyFields is empty when the end-of-key marker comes at once, hence the null check. The
        // primary must have number 0 and start with the Autoincrement field.
        if (indexNumber != 0 || first == nullptr || first->type != FieldType::Autoincrement)
            record.fail(QStringLiteral("a primary index not led by the Autoincrement field"));
        m_table.primaryKey = keyFields;
    } else {
        // keyFields.first() below relies on this check that the key has exactly one field.
        if (indexNumber < 256 || keyFields.size() != 1)
            record.fail(QStringLiteral("a secondary index needs one field and a number from 256"));
        m_table.indexes << IndexDef{name, keyFields.first(), indexNumber};
    }
    ++m_indexesRead;
}

void DescriptionReader::readCheck(ElementCursor& record)
{
    record.setWhat(QStringLiteral("a check record of %1").arg(m_registeredName));
    // Check records come only after all indexes, and stop at m_checkCount.
    if (m_indexesRead < m_indexCount || m_checksRead >= m_checkCount)
        record.fail(QStringLiteral("a check record out of place"));
    const qint32 number = record.integer();
    // Field numbers must rise strictly. m_lastCheckedField starts at 0, so the first check may
    // name field 1 or later; after field 3, only 4 or later passes.
    if (number <= m_lastCheckedField || number > m_table.fields.size())
        record.failOnLast(QStringLiteral("the field number %1 out of order or range").arg(number));
    FieldDef& field = m_table.fields[number - 1];
    if (field.type == FieldType::Date || field.type == FieldType::Memo)
        record.fail(QStringLiteral("a check on the date or memo field \"%1\"").arg(field.name));
    record.expect(TBLSCN_CHECK_REQUIRED);
    const bool integerField =
        field.type == FieldType::Autoincrement || field.type == FieldType::LongInteger;
    // Each of the three values must match the fixed element pattern that checkValue expects for
    // this field's kind.
    for (int value = 0; value < 3; ++value) // minimum, maximum, default
        checkValue(record, integerField);
    record.expectEmptyText();
    record.expectEmptyText();
    record.expect(0);
    record.expectEnd();
    // The only thing a check record adds to the definition is the required flag.
    field.required = true;
    m_lastCheckedField = number;
    ++m_checksRead;
}

void DescriptionReader::checkValue(ElementCursor& record, bool integerField)
{
    // Every value starts with 0 and ends with the end-of-key marker. An integer field puts 0, 0
    // and TBLSCN_CHECK_INTEGER_HIGH between them, so its value takes five elements where any other
    // takes two.
    record.expect(0);
    if (integerField) {
        record.expect(0);
        record.expect(0);
        record.expect(TBLSCN_CHECK_INTEGER_HIGH);
    }
    record.expect(TBLSCN_END_OF_KEY);
}

TableDef DescriptionReader::finish() const
{
    // Counts above the table record's were already refused as records arrived, so reaching every
    // count here means nothing is missing. No cursor exists at this point, so the error is thrown
    // directly.
    if (!m_haveTable || m_table.fields.size() < m_fieldCount || m_indexesRead < m_indexCount ||
        m_checksRead < m_checkCount)
        throw AppError(QStringLiteral("The table check was given an incomplete description of %1.")
                           .arg(m_registeredName));
    return m_table;
}
