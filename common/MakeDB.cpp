/*
 * Describes the inventory tables to a dynamically loaded table-check library through its DEF entry
 * and collects its report through GET. CheckTables validates the caller's list and loads the
 * library; runLibrary then points defineEntry at DEF for the whole run. DEF receives the caller's
 * list, then one registration per table pairing a describer with the table's file name, then the
 * run record. The library calls the describers back, and each emits table, field, index and check
 * records through define(). Outside that window defineEntry is null and define() sends nothing.
 */
#include "MakeDB.h"

#include "TableDefinitions.h"
#include "TaggedValueList.h"
#include "core/AppError.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <array>
#include <exception>

namespace {

// The library's DEF while a check runs; the describers reach the library through it.
TblscnDefEntry defineEntry = nullptr;

// Limit on directory, separator and library file name together, applied in ReadBdeDllPath.
constexpr qsizetype MaxLibraryPath = 260;

void define(const TaggedValueList& list)
{
    // Null outside runLibrary, so a describer called at any other time emits nothing.
    if (defineEntry != nullptr)
        defineEntry(list.first(), list.lastIndex());
}

qint32 typeCode(FieldType type)
{
    switch (type) {
    case FieldType::Autoincrement:
        return TBLSCN_FIELD_AUTOINCREMENT;
    case FieldType::LongInteger:
        return TBLSCN_FIELD_LONG_INTEGER;
    case FieldType::Alpha:
        return TBLSCN_FIELD_ALPHA;
    case FieldType::Date:
        return TBLSCN_FIELD_DATE;
    case FieldType::Memo:
        return TBLSCN_FIELD_MEMO;
    case FieldType::Logical:
        return TBLSCN_FIELD_LOGICAL;
    }
    // Reached only for a value outside the listed enumerators, which is then sent as code 0.
    return 0;
}

bool isIntegerType(FieldType type)
{
    return type == FieldType::Autoincrement || type == FieldType::LongInteger;
}

// Dates and memos carry no validity check, even where required.
bool carriesCheck(const FieldDef& field)
{
    return field.required && field.type != FieldType::Date && field.type != FieldType::Memo;
}

// Counts the check records describeTable will emit, a count the table record announces in advance;
// both go through carriesCheck so they stay in step.
qint32 checkCount(const TableDef& table)
{
    qint32 count = 0;
    for (const FieldDef& field : table.fields)
        count += carriesCheck(field) ? 1 : 0;
    return count;
}

void defineTableRecord(const TableDef& table)
{
    TaggedValueList list;
    // The index count adds one for the primary key, sent as an index record of its own: a table
    // with two secondary indexes announces three.
    list.integer(TBLSCN_RECORD_TABLE)
        .shortText(table.fileName)
        .shortText(QString())
        .shortText(table.languageDriver)
        .integer(qint32(table.fields.size()))
        .integer(qint32(table.indexes.size()) + 1)
        .integer(checkCount(table))
        .integer(0)
        .integer(0);
    define(list);
}

void defineFieldRecord(const FieldDef& field)
{
    TaggedValueList list;
    list.integer(TBLSCN_RECORD_FIELD)
        .shortText(field.name)
        .integer(typeCode(field.type))
        .integer(0)
        .integer(field.size)
        .integer(0);
    define(list);
}

// Key fields are field numbers closed by END_OF_KEY, then the index number and the key length; the
// primary index goes as number 0 with an empty name.
void defineIndexRecord(const QString& name, const QList<int>& keyFields, qint32 number,
                       bool primary)
{
    TaggedValueList list;
    list.integer(TBLSCN_RECORD_INDEX)
        .shortText(name)
        .shortText(QString())
        .shortText(QString())
        .shortText(QString());
    for (int fieldNumber : keyFields)
        list.integer(fieldNumber);
    list.integer(TBLSCN_END_OF_KEY)
        .integer(number)
        .integer(qint32(keyFields.size()))
        .integer(0)
        .integer(TBLSCN_INDEX_BLOCK)
        .integer(primary ? TBLSCN_INDEX_PRIMARY : TBLSCN_INDEX_SECONDARY);
    define(list);
}

void defineCheckRecord(const FieldDef& field, qint32 fieldNumber)
{
    TaggedValueList list;
    list.integer(TBLSCN_RECORD_CHECK).integer(fieldNumber).integer(TBLSCN_CHECK_REQUIRED);
    // Each of the three slots ends with END_OF_KEY; an integer field fills a slot with four
    // integers, any other type with one, so a LongInteger check carries fifteen integers in its
    // slots and an Alpha check six.
    for (int value = 0; value < 3; ++value) { // minimum, maximum, default
        if (isIntegerType(field.type))
            list.integer(0).integer(0).integer(0).integer(TBLSCN_CHECK_INTEGER_HIGH);
        else
            list.integer(0);
        list.integer(TBLSCN_END_OF_KEY);
    }
    list.shortText(QString()).shortText(QString()).integer(0);
    define(list);
}

// Emits in a fixed order: table, every field, the primary index, the secondary indexes, then
// checks. Field records go in list order, so position i is field number i + 1, the number the
// check records use.
void describeTable(const TableDef& table)
{
    defineTableRecord(table);
    for (const FieldDef& field : table.fields)
        defineFieldRecord(field);
    QList<int> keyFields;
    for (const QString& name : table.primaryKey)
        keyFields << table.fieldNumber(name);
    defineIndexRecord(QString(), keyFields, 0, true);
    for (const IndexDef& index : table.indexes)
        defineIndexRecord(index.name, {table.fieldNumber(index.field)}, index.number, false);
    for (qsizetype i = 0; i < table.fields.size(); ++i) {
        if (carriesCheck(table.fields.at(i)))
            defineCheckRecord(table.fields.at(i), qint32(i) + 1);
    }
}

// The library calls the describers through plain C frames: nothing may escape them. A
// description cut short is caught by the library, which reports it.
void describeNth(qsizetype tableIndex) noexcept
{
    try {
        // tableIndex is the position in InventoryTables() fixed by the calling describer.
        describeTable(InventoryTables().at(tableIndex));
    } catch (...) {
    }
}

// In the order of InventoryTables(), which is the check's order.
constexpr std::array<void (*)() noexcept, 12> describers = {
    MakeDB::DefineComponentsTable,
    MakeDB::DefineComputersTable,
    MakeDB::DefineCustomFieldsTable,
    MakeDB::DefineCustomValuesTable,
    MakeDB::DefineDefaultComponentsTable,
    MakeDB::DefineDefaultComputersTable,
    MakeDB::DefineDefaultInstalledSoftwareTable,
    MakeDB::DefineInstalledSoftwareTable,
    MakeDB::DefineServiceTable,
    MakeDB::DefineSoftwareMediaTable,
    MakeDB::DefineSoftwareProductsTable,
    MakeDB::DefineVendorsTable,
};

QString invalidVersion(const TableCheckLibrary& library)
{
    // A library found by its bare name is reported by that name, any other by its full path.
    const QString name =
        library.byBareName() ? QString::fromLatin1(TableCheckLibrary::BareName) : library.path();
    return name + QLatin1String(MakeDB::InvalidVersion);
}

TableCheckLibrary loadUnlessBusy(const QString& path, bool byBareName)
{
    // Checked before loading, so a copy already loaded in the process is neither loaded again nor
    // unloaded by CheckTables.
    if (TableCheckLibrary::isLoaded(path))
        throw AppError(QString::fromLatin1(MakeDB::LibraryBusy));
    return TableCheckLibrary::load(path, byBareName);
}

// Runs DEF with the caller's list, the registrations and the run command; then GET. Returns
// the library's report, empty on success. An exception of ours on the way is left in `pending`
// so the library's report can take its place.
QString runLibrary(const TableCheckLibrary& library, TblscnDefEntry defineFunction,
                   const TblscnElement* first, qint32 lastIndex, std::exception_ptr& pending)
{
    // Set before DEF so define() reaches the library during the caller's list, the registrations
    // and the run; cleared afterwards even when one of them throws, since the catch ends the try.
    defineEntry = defineFunction;
    try {
        // Order matters: the caller's list first, then the twelve registrations, then the run
        // record.
        defineFunction(first, lastIndex);
        MakeDB::DefineTables();
        TaggedValueList run;
        run.integer(TBLSCN_RECORD_RUN);
        define(run);
    } catch (...) {
        // Kept rather than thrown, so GET still runs and its report can take this exception's
        // place.
        pending = std::current_exception();
    }
    defineEntry = nullptr;

    // GET is looked up only after defineEntry is cleared, since it only reads the outcome of the
    // run.
    const auto get = reinterpret_cast<TblscnGetEntry>(library.entry(TBLSCN_GET_ENTRY));
    if (get == nullptr)
        return invalidVersion(library); // the check ran, but its outcome cannot be known
    // Zeroed, so a GET that writes nothing leaves length 0 and an empty report.
    unsigned char errorText[TBLSCN_ERROR_CAPACITY + 1] = {0};
    get(errorText, TBLSCN_ERROR_CAPACITY);
    // Byte 0 is the length and the text follows: byte 0 = 5 reads the next five bytes as UTF-8;
    // length 0 gives an empty text, meaning success.
    return QString::fromUtf8(reinterpret_cast<const char*>(errorText + 1), errorText[0]);
}

} // namespace

// Each describer's index must match its place in describers and in InventoryTables(); swapping two
// would describe one table under another's file name.
void MakeDB::DefineComponentsTable() noexcept
{
    describeNth(0);
}
void MakeDB::DefineComputersTable() noexcept
{
    describeNth(1);
}
void MakeDB::DefineCustomFieldsTable() noexcept
{
    describeNth(2);
}
void MakeDB::DefineCustomValuesTable() noexcept
{
    describeNth(3);
}
void MakeDB::DefineDefaultComponentsTable() noexcept
{
    describeNth(4);
}
void MakeDB::DefineDefaultComputersTable() noexcept
{
    describeNth(5);
}
void MakeDB::DefineDefaultInstalledSoftwareTable() noexcept
{
    describeNth(6);
}
void MakeDB::DefineInstalledSoftwareTable() noexcept
{
    describeNth(7);
}
void MakeDB::DefineServiceTable() noexcept
{
    describeNth(8);
}
void MakeDB::DefineSoftwareMediaTable() noexcept
{
    describeNth(9);
}
void MakeDB::DefineSoftwareProductsTable() noexcept
{
    describeNth(10);
}
void MakeDB::DefineVendorsTable() noexcept
{
    describeNth(11);
}

void MakeDB::DefineTables()
{
    const QList<TableDef>& tables = InventoryTables();
    // Only the counts are asserted; the order of describers against InventoryTables() is kept by
    // hand.
    Q_ASSERT(tables.size() == qsizetype(describers.size()));
    for (qsizetype i = 0; i < tables.size(); ++i) {
        TaggedValueList list;
        // Each registration pairs a describer's address with the file name of the table it
        // describes.
        list.procedure(describers.at(size_t(i))).shortText(tables.at(i).fileName);
        define(list);
    }
}

QString MakeDB::ReadBdeDllPath()
{
    QString directory;
    try {
        // A settings error gives an empty text instead of an exception, so the loader falls back
        // to the bare-name search.
        directory = SettingsStore(QStringLiteral("Software/Borland/Database Engine"))
                        .readString(QStringLiteral("DLLPath"));
    } catch (const AppError&) {
        return QString();
    }
    const QFileInfo info(directory);
    // An empty, relative or missing directory counts as no setting.
    if (directory.isEmpty() || !QDir::isAbsolutePath(directory) || !info.isDir())
        return QString();
    const QString cleaned = QDir::cleanPath(directory);
    // sizeof counts the name's terminator, hence the - 1; the + 1 is the separator. Example: a
    // 240-character directory and a 10-character name give 251, accepted.
    if (cleaned.size() + 1 + qsizetype(sizeof TableCheckLibrary::FileName) - 1 > MaxLibraryPath)
        return QString();
    return cleaned;
}

TableCheckLibrary MakeDB::LoadTableRepairLibrary()
{
    const QString fileName = QString::fromLatin1(TableCheckLibrary::FileName);
    const QString engineDirectory = ReadBdeDllPath();
    // Only a load that fails falls through to the retry; LibraryBusy from this attempt propagates
    // without one.
    if (!engineDirectory.isEmpty()) {
        TableCheckLibrary library = loadUnlessBusy(QDir(engineDirectory).filePath(fileName), false);
        if (library.loaded())
            return library;
    }
    // The one retry by bare name, found as the record libraries are: the program folder, then
    // the absolute entries of the loader path, never the current directory.
    const QString found = LoadedLibrary::locate(fileName);
    if (found.isEmpty())
        throw AppError(QString::fromLatin1(LibraryNotFound));
    TableCheckLibrary library = loadUnlessBusy(found, true);
    if (!library.loaded())
        throw AppError(QString::fromLatin1(LibraryNotFound));
    return library;
}

void MakeDB::CheckTables(const TblscnElement* first, qint32 lastIndex)
{
    // Checked before anything is loaded, so this error leaves no library to unload.
    if (first == nullptr || lastIndex < 0 || first[0].tag != TBLSCN_TAG_BOOLEAN)
        throw AppError(QString::fromLatin1(InvalidParameter));

    TableCheckLibrary library = LoadTableRepairLibrary();
    std::exception_ptr pending;
    QString errorText;
    const auto defineFunction = reinterpret_cast<TblscnDefEntry>(library.entry(TBLSCN_DEF_ENTRY));
    // A missing DEF skips the run entirely and reports the invalid version.
    if (defineFunction == nullptr)
        errorText = invalidVersion(library);
    else
        errorText = runLibrary(library, defineFunction, first, lastIndex, pending);

    // The library goes first; then its report replaces whatever else went wrong.
    library.unload();
    // A non-empty report wins; a pending exception is rethrown only when the library reported
    // nothing.
    if (!errorText.isEmpty())
        throw AppError(errorText);
    if (pending)
        std::rethrow_exception(pending);
}
