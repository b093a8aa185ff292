/*
 * Turns each record object into the list of new rows that RecordStore::insert writes, and reads
 * machine and part templates back. append adds a record's row and then one CustomValues row per
 * custom value, each pointing at the record row by its index in the list, so that insert fills
 * RecordID with the key just made. The child records of a machine or machine template use parent 0
 * and ComputerID in the same way. Here values are only paired with field names; conversion and
 * checks happen in RecordStore. Reading goes through StoredRow, which converts each selected
 * column by the field type of its table.
 */
#include "RecordRows.h"

#include "TableDefinitions.h"
#include "VX3_Constants.h"
#include "core/AppError.h"
#include "db/SchemaBuilder.h"
#include "db/StoredValue.h"

#include <QSqlQuery>

using RecordStore::NewRow;

namespace {

using Values = QList<std::pair<QString, QVariant>>;

// Memo texts are kept whole, one line per list entry.
QString text(const QStringList& lines)
{
    // An empty list gives an empty text.
    return lines.join(QLatin1Char('\n'));
}

QStringList lines(const QString& text)
{
    // Without the isEmpty test, split would turn an empty text into one empty line, so empty Notes
    // would not read back as an empty list.
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Converted (and refused, naming its field) where the row is checked.
QVariant date(double days)
{
    // The day count stays a double; storedValues recognises a double on a Date field and turns it
    // into a date there.
    return QVariant(days);
}

std::pair<QString, QVariant> v(const char* field, const QVariant& value)
{
    return {QString::fromLatin1(field), value};
}

// Appends a row of the table and its custom values; returns the row's index.
int append(RecordRows::Rows& rows, const QString& label, const char* table, Values values,
           const TInventoryItem& item, int parent = -1, const char* parentField = nullptr)
{
    NewRow row;
    row.label = label;
    row.table = &InventoryTable(QString::fromLatin1(table));
    row.values = std::move(values);
    row.parent = parent;
    // With parentField set, insert fills that field from the key of rows[parent]; without it, the
    // row takes no key from an earlier row.
    if (parentField)
        row.parentField = QString::fromLatin1(parentField);
    // An empty type means the table keeps no custom values.
    const QString fieldType = RecordStore::customFieldType(*row.table);
    // The record row goes in before its custom values so that its index is known and lower than
    // theirs, because insert makes keys in list order.
    rows.append(row);
    const int index = static_cast<int>(rows.size()) - 1;

    // Custom values on a record of such a table are refused, naming the record's label, rather
    // than dropped.
    if (item.CustomValues.Count() > 0 && fieldType.isEmpty())
        throw AppError(
            QStringLiteral("%1: custom values cannot be kept for this kind of record.").arg(label));
    int number = 0;
    for (const TCustomValue* custom : item.CustomValues) {
        NewRow value;
        // Custom values are counted from 1 within each record, e.g. the second custom value of the
        // first part is "Part 1, custom value 2".
        value.label = QStringLiteral("%1, custom value %2").arg(label).arg(++number);
        value.table = &InventoryTable(QStringLiteral("CustomValues"));
        // FieldType tells which kind of record RecordID points at, e.g. "Parts" for a Components
        // row.
        value.values = {v("CustomFieldID", custom->CustomFieldID), v("Value", custom->Value),
                        v("FieldType", fieldType)};
        // RecordID is left to insert, which puts in the key the record row just got.
        value.parent = index;
        value.parentField = QStringLiteral("RecordID");
        rows.append(value);
    }
    return index;
}

Values partValues(const TPartTemplate& p)
{
    // ComputerID is listed even for a machine's parts; insert drops it when ComputerID is the
    // parent field and uses the new machine's key instead.
    return {v("ComputerID", p.ComputerID), v("Description", p.Description),
            v("VendorID", p.VendorID),     v("Make", p.Make),
            v("Model", p.Model),           v("Warranty Details", p.WarrantyDetails),
            v("Notes", text(p.Notes))};
}

Values partRowValues(const TPart& p)
{
    Values values = partValues(p);
    // Only a part has a serial number and a purchase date; a part template stores just the shared
    // fields.
    values << v("Serial Number", p.SerialNumber) << v("Purchase Date", date(p.PurchaseDate));
    return values;
}

Values installationValues(const TSoftwareInstallation& i)
{
    // As with parts, ComputerID here is replaced by the parent's key when the installation is
    // stored with its machine.
    return {v("ComputerID", i.ComputerID), v("ProductID", i.ProductID), v("Notes", text(i.Notes))};
}

Values computerTemplateValues(const TComputerTemplate& c)
{
    // computer() starts from these values and adds the fields only a machine has.
    return {v("Description", c.Description),
            v("Location", c.Location),
            v("Desk/User", c.DeskUser),
            v("VendorID", c.VendorID),
            v("Make", c.Make),
            v("Model", c.Model),
            v("Warranty Details", c.WarrantyDetails),
            v("Notes", text(c.Notes)),
            v("Status", c.Status)};
}

QString numbered(const char* what, int index)
{
    // Turns a zero-based list index into a label counted from 1: index 0 of "Part" gives "Part 1".
    return QStringLiteral("%1 %2").arg(QLatin1String(what)).arg(index + 1);
}

// One row read back through the field types of its table.
class StoredRow
{
public:
    // Holds only references, so the query and table must outlive the StoredRow, and the query must
    // stay on the row being read.
    StoredRow(const QSqlQuery& query, const TableDef& table) : m_query(query), m_table(table) {}

    QVariant value(const char* field) const
    {
        const QString name = QString::fromLatin1(field);
        // The field must be defined in the table, because field(name) is dereferenced as it is.
        return StoredValue::fromStored(m_query.value(name), m_table.field(name)->type);
    }
    QString text(const char* field) const { return value(field).toString(); }
    int integer(const char* field) const { return value(field).toInt(); }
    // A reference with no value means none.
    int reference(const char* field) const
    {
        const QVariant stored = value(field);
        // A NULL becomes VX3::NoID, whereas integer() would give 0 for it.
        return stored.isNull() ? VX3::NoID : stored.toInt();
    }

private:
    const QSqlQuery& m_query;
    const TableDef& m_table;
};

// Names the step when moving to the next row of a template query fails.
const QString Reading = QStringLiteral("Reading a template");

QSqlQuery selectWhere(DatabaseConnection& db, const TableDef& table, const char* field, int value)
{
    // Every defined field is selected by name so that StoredRow can read each one by name.
    QStringList names;
    for (const FieldDef& f : table.fields)
        names << SchemaBuilder::quoted(f.name);
    // Ordering by the key gives the template lists in key order.
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? ORDER BY %4")
                            .arg(names.join(QLatin1Char(',')), SchemaBuilder::quoted(table.name()),
                                 SchemaBuilder::quoted(QString::fromLatin1(field)),
                                 SchemaBuilder::quoted(RecordStore::keyField(table)));
    // The value is bound as a parameter, not spliced into the text.
    return db.select(sql, {value}, QStringLiteral("Reading %1").arg(table.name()));
}

void fill(TPartTemplate& p, const StoredRow& row)
{
    p.ID = row.integer("ID");
    // The references go through reference(), so a NULL reads as none, not as 0.
    p.ComputerID = row.reference("ComputerID");
    p.Description = row.text("Description");
    p.VendorID = row.reference("VendorID");
    p.Make = row.text("Make");
    p.Model = row.text("Model");
    p.WarrantyDetails = row.text("Warranty Details");
    p.Notes = lines(row.text("Notes"));
}

} // namespace

namespace RecordRows {

Rows computer(const TComputer& c)
{
    // A machine is a machine template plus its name, serial number and two dates.
    Values values = computerTemplateValues(c);
    values << v("Name", c.Name) << v("Serial Number", c.SerialNumber)
           << v("Purchase Date", date(c.PurchaseDate)) << v("Next Service", date(c.NextService));
    Rows rows;
    // The machine row is index 0, so each part and installation names parent 0 and gets the
    // machine's new key as its ComputerID.
    append(rows, QStringLiteral("Machine"), "Computers", values, c);
    for (int i = 0; i < c.Parts.Count(); ++i) {
        const TPart& p = *c.Parts.GetItem(i);
        // Each part's custom values follow right after that part's row and point at it, not at the
        // machine.
        append(rows, numbered("Part", i), "Components", partRowValues(p), p, 0, "ComputerID");
    }
    for (int i = 0; i < c.Installations.Count(); ++i) {
        const TSoftwareInstallation& s = *c.Installations.GetItem(i);
        append(rows, numbered("Installation", i), "InstalledSoftware", installationValues(s), s, 0,
               "ComputerID");
    }
    return rows;
}

Rows computerTemplate(const TComputerTemplate& c)
{
    Rows rows;
    // Same shape as computer(), with the template tables.
    append(rows, QStringLiteral("Machine template"), "DefaultComputers", computerTemplateValues(c),
           c);
    for (int i = 0; i < c.PartTemplates.Count(); ++i) {
        const TPartTemplate& p = *c.PartTemplates.GetItem(i);
        append(rows, numbered("Part template", i), "DefaultComponents", partValues(p), p, 0,
               "ComputerID");
    }
    for (int i = 0; i < c.InstallationTemplates.Count(); ++i) {
        const TSoftwareInstallation& s = *c.InstallationTemplates.GetItem(i);
        append(rows, numbered("Installation template", i), "DefaultInstalledSoftware",
               installationValues(s), s, 0, "ComputerID");
    }
    return rows;
}

Rows part(const TPart& p)
{
    Rows rows;
    // Without a parent the part keeps its own ComputerID, which insert checks names an existing
    // row when it is a reference.
    append(rows, QStringLiteral("Part"), "Components", partRowValues(p), p);
    return rows;
}

Rows partTemplate(const TPartTemplate& p)
{
    Rows rows;
    append(rows, QStringLiteral("Part template"), "DefaultComponents", partValues(p), p);
    return rows;
}

Rows serviceLog(const TServiceLog& s)
{
    Rows rows;
    // Every field the service log names is stored as given; which of them must name existing rows
    // follows InventoryReferences in insert.
    append(rows, QStringLiteral("Service log"), "Service",
           {v("ComputerID", s.ComputerID), v("ItemID", s.ItemID), v("SoftwareID", s.SoftwareID),
            v("Service Date", date(s.ServiceDate)), v("Repair Date", date(s.RepairDate)),
            v("VendorID", s.VendorID), v("Technician", s.Technician), v("Details", text(s.Details)),
            v("Done", s.Done)},
           s);
    return rows;
}

Rows product(const TSoftwareProduct& p)
{
    Rows rows;
    append(rows, QStringLiteral("Software product"), "SoftwareProducts",
           {v("Publisher", p.Publisher), v("ProductName", p.ProductName), v("Version", p.Version),
            v("Platform", p.Platform), v("Notes", text(p.Notes))},
           p);
    return rows;
}

Rows medium(const TSoftwareMedium& m)
{
    Rows rows;
    append(rows, QStringLiteral("Software medium"), "SoftwareMedia",
           {v("ProductID", m.ProductID), v("VendorID", m.VendorID), v("Media", m.Media),
            v("SerialNo", m.SerialNo), v("Licenses", m.Licenses), v("Notes", text(m.Notes))},
           m);
    return rows;
}

Rows installation(const TSoftwareInstallation& s)
{
    Rows rows;
    append(rows, QStringLiteral("Installation"), "InstalledSoftware", installationValues(s), s);
    return rows;
}

Rows installationTemplate(const TSoftwareInstallation& s)
{
    Rows rows;
    append(rows, QStringLiteral("Installation template"), "DefaultInstalledSoftware",
           installationValues(s), s);
    return rows;
}

Rows vendor(const TVendor& vd)
{
    Rows rows;
    append(rows, QStringLiteral("Vendor"), "Vendors",
           {v("Organisation", vd.Organisation), v("Postal Address", text(vd.PostalAddress)),
            v("Physical Address", text(vd.PhysicalAddress)), v("Contact", vd.Contact),
            v("Phone", vd.Phone), v("Fax", vd.Fax), v("E-mail", vd.Email),
            v("Notes", text(vd.Notes))},
           vd);
    return rows;
}

std::unique_ptr<TPartTemplate> readPartTemplate(DatabaseConnection& db, int key)
{
    const TableDef& table = InventoryTable(QStringLiteral("DefaultComponents"));
    QSqlQuery query = selectWhere(db, table, "ID", key);
    // Only the first row with that ID is read; no row gives null.
    if (!DatabaseConnection::next(query, Reading))
        return nullptr;
    auto result = std::make_unique<TPartTemplate>();
    // A part template read here carries no custom values, because DefaultComponents has no custom
    // field type.
    fill(*result, StoredRow(query, table));
    return result;
}

TComputerTemplate* readComputerTemplate(DatabaseConnection& db, int key)
{
    const TableDef& templates = InventoryTable(QStringLiteral("DefaultComputers"));
    // Until it is released, the object is freed with DeleteWithEntries, so a throw while reading
    // parts or installations also frees the entries added so far.
    std::unique_ptr<TComputerTemplate, void (*)(TComputerTemplate*)> result(nullptr,
                                                                            &DeleteWithEntries);
    {
        // This query is scoped so that it is finished before the child queries run.
        QSqlQuery query = selectWhere(db, templates, "ID", key);
        if (!DatabaseConnection::next(query, Reading))
            return nullptr;
        const StoredRow row(query, templates);
        result.reset(new TComputerTemplate);
        result->ID = row.integer("ID");
        result->Description = row.text("Description");
        result->Location = row.text("Location");
        result->DeskUser = row.text("Desk/User");
        result->VendorID = row.reference("VendorID");
        result->Make = row.text("Make");
        result->Model = row.text("Model");
        result->WarrantyDetails = row.text("Warranty Details");
        result->Notes = lines(row.text("Notes"));
        result->Status = row.text("Status");
    }
    const TableDef& parts = InventoryTable(QStringLiteral("DefaultComponents"));
    // The part templates whose ComputerID is this key, in key order.
    for (QSqlQuery query = selectWhere(db, parts, "ComputerID", key);
         DatabaseConnection::next(query, Reading);) {
        auto entry = std::make_unique<TPartTemplate>();
        fill(*entry, StoredRow(query, parts));
        // The entry is handed to the list only after fill has succeeded.
        result->PartTemplates.Add(entry.release());
    }
    const TableDef& software = InventoryTable(QStringLiteral("DefaultInstalledSoftware"));
    for (QSqlQuery query = selectWhere(db, software, "ComputerID", key);
         DatabaseConnection::next(query, Reading);) {
        const StoredRow row(query, software);
        auto entry = std::make_unique<TSoftwareInstallation>();
        entry->ID = row.integer("ID");
        entry->ComputerID = row.reference("ComputerID");
        entry->ProductID = row.reference("ProductID");
        entry->Notes = lines(row.text("Notes"));
        result->InstallationTemplates.Add(entry.release());
    }
    // From here the caller owns the object and its entries.
    return result.release();
}

} // namespace RecordRows
