#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// The record objects that carry one row of an inventory table, with its dependent rows, between
// the dialogs and the record libraries. They hold values only and never touch the database.
//
// Both the programs and the record libraries link this library, so objects cross between them
// as plain pointers and both sides see one definition of every class.
//
// Values: a fresh object is all zero (empty texts, integers 0, dates 0.0, false) with its owned
// lists empty. A caller that means "none" sets it: -1 for a reference (VX3::NoID), -1.0 for a
// date (VX3::NoDate).
//
// Dates are day counts: day 0 is 30 December 1899, the fraction is the time of day and is
// ignored by the conversions below. Use DateToDouble / DoubleToDate (or the date accessors of
// each class) instead of doing arithmetic on the numbers.
//
// Ownership: an object owns its lists and string lists (they are members). A list holds
// non-owning pointers: clearing or destroying it never frees an entry; whoever puts entries into
// a list decides who frees them.

// The record libraries are built with hidden visibility; the classes keep default visibility so
// their type information and virtual tables resolve to this library on both sides.
#define CORVANTIS_RECORD_API __attribute__((visibility("default")))

// -1.0 (no date) gives an empty optional; any other finite value gives its calendar date.
// Throws AppError for a value that is not finite or lies beyond a billion days.
CORVANTIS_RECORD_API std::optional<QDate> DoubleToDate(double value);
// An empty optional (or an invalid date) gives -1.0; a date gives its whole day count.
CORVANTIS_RECORD_API double DateToDouble(const std::optional<QDate>& date);

// An ordered list of non-owning pointers to T. GetItem and operator[] throw AppError
// ("List index out of bounds (n)") for an index outside 0 .. Count()-1.
template <class T> class RecordList
{
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    // Appends entry (which must not be null; AppError otherwise) and returns its index.
    int Add(T* entry);
    T* GetItem(int index) const;
    T* operator[](int index) const { return GetItem(index); }
    // Forgets every entry; frees none.
    void Clear() { m_items.clear(); }

    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
};

// Raises the list-index error; shared by every list so the text is one.
[[noreturn]] CORVANTIS_RECORD_API void ThrowListIndexError(int index);
// Raises the error for a null entry added to a list.
[[noreturn]] CORVANTIS_RECORD_API void ThrowNullEntryError();

template <class T> int RecordList<T>::Add(T* entry)
{
    if (!entry)
        ThrowNullEntryError();
    m_items.push_back(entry);
    return Count() - 1;
}

template <class T> T* RecordList<T>::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        ThrowListIndexError(index);
    return m_items[static_cast<std::size_t>(index)];
}

class TInventoryItem;
class TPartTemplate;
class TPart;
class TSoftwareInstallation;
class TSoftwareMedium;

// One value of a user-defined field ("CustomValues"): the field definition's key and the text.
// The record libraries store a record's custom values with the record and delete them with it.
class CORVANTIS_RECORD_API TCustomValue
{
public:
    int32_t CustomFieldID = 0;
    QString Value;
};

class CORVANTIS_RECORD_API TCustomValues : public RecordList<TCustomValue>
{};

// Picker results: plain TInventoryItem entries (ID and Description only).
class CORVANTIS_RECORD_API TInventoryItems : public RecordList<TInventoryItem>
{};

class CORVANTIS_RECORD_API TSoftwareInstallations : public RecordList<TSoftwareInstallation>
{};

// Installations whose ComputerID is a machine template.
class CORVANTIS_RECORD_API TSoftwareInstallationTemplates : public TSoftwareInstallations
{};

class CORVANTIS_RECORD_API TPartTemplates : public RecordList<TPartTemplate>
{
public:
    virtual ~TPartTemplates();
    // Appends entry and returns its index. Virtual, so a list of a narrower kind can refuse an
    // entry of the wrong kind.
    virtual int Add(TPartTemplate* entry);
};

// A list of TPart. Add refuses (AppError) an entry that is not a TPart, so GetItem can hand out
// TPart pointers.
class CORVANTIS_RECORD_API TParts : public TPartTemplates
{
public:
    int Add(TPartTemplate* entry) override;
    TPart* GetItem(int index) const;
    TPart* operator[](int index) const { return GetItem(index); }
};

class CORVANTIS_RECORD_API TSoftwareMedia : public RecordList<TSoftwareMedium>
{};

// The base record; also the entry type of picker results.
class CORVANTIS_RECORD_API TInventoryItem
{
public:
    TInventoryItem() = default;
    virtual ~TInventoryItem();

    TCustomValues CustomValues; // user-defined field values (entries not owned)
    QString Description;        // "Description"; in picker results the display text
    int32_t ID = 0;             // the row's key ("ID", "ProductID" or "MediaID")
    QStringList Notes;          // "Notes", one entry per line
};

// A machine template row ("DefaultComputers") with its default parts and software.
class CORVANTIS_RECORD_API TComputerTemplate : public TInventoryItem
{
public:
    ~TComputerTemplate() override;

    TSoftwareInstallationTemplates InstallationTemplates;
    QString Location;
    QString Make;
    QString Model;
    TPartTemplates PartTemplates;
    QString Status; // "OK", "Needs Checking" (templates also "In Service")
    QString DeskUser;
    int32_t VendorID = 0; // -1 none
    QString WarrantyDetails;
};

// A machine row ("Computers") with the parts and installations to create with it.
class CORVANTIS_RECORD_API TComputer : public TComputerTemplate
{
public:
    ~TComputer() override;

    TSoftwareInstallations Installations;
    QString SerialNumber;
    QString Name;
    double NextService = 0.0; // -1.0 none
    TParts Parts;
    double PurchaseDate = 0.0; // -1.0 none

    std::optional<QDate> nextService() const { return DoubleToDate(NextService); }
    void setNextService(const std::optional<QDate>& d) { NextService = DateToDouble(d); }
    std::optional<QDate> purchaseDate() const { return DoubleToDate(PurchaseDate); }
    void setPurchaseDate(const std::optional<QDate>& d) { PurchaseDate = DateToDouble(d); }
};

// A part template row ("DefaultComponents").
class CORVANTIS_RECORD_API TPartTemplate : public TInventoryItem
{
public:
    ~TPartTemplate() override;

    int32_t ComputerID = 0; // machine (TPart) or machine template; -1 (templates: < 0) spare
    QString Make;
    QString Model;
    int32_t VendorID = 0; // -1 none
    QString WarrantyDetails;
};

// A part row ("Components").
class CORVANTIS_RECORD_API TPart : public TPartTemplate
{
public:
    ~TPart() override;

    QString SerialNumber;
    double PurchaseDate = 0.0; // -1.0 none

    std::optional<QDate> purchaseDate() const { return DoubleToDate(PurchaseDate); }
    void setPurchaseDate(const std::optional<QDate>& d) { PurchaseDate = DateToDouble(d); }
};

// A service job row ("Service"). Its text is Details; the inherited Notes stays empty.
class CORVANTIS_RECORD_API TServiceLog : public TInventoryItem
{
public:
    ~TServiceLog() override;

    int32_t ComputerID = 0; // -1 none
    QStringList Details;
    bool Done = false;
    int32_t ItemID = 0;       // part ("Components" key), -1 none
    double ServiceDate = 0.0; // -1.0 none
    int32_t SoftwareID = 0;   // product ("ProductID"), -1 none
    QString Technician;
    double RepairDate = 0.0; // -1.0 unless done
    int32_t VendorID = 0;

    std::optional<QDate> serviceDate() const { return DoubleToDate(ServiceDate); }
    void setServiceDate(const std::optional<QDate>& d) { ServiceDate = DateToDouble(d); }
    std::optional<QDate> repairDate() const { return DoubleToDate(RepairDate); }
    void setRepairDate(const std::optional<QDate>& d) { RepairDate = DateToDouble(d); }
};

// An installation row ("InstalledSoftware"), or an installation template row
// ("DefaultInstalledSoftware") when ComputerID is a machine template.
class CORVANTIS_RECORD_API TSoftwareInstallation : public TInventoryItem
{
public:
    ~TSoftwareInstallation() override;

    int32_t ComputerID = 0;
    int32_t ProductID = 0;
};

// A software medium row ("SoftwareMedia").
class CORVANTIS_RECORD_API TSoftwareMedium : public TInventoryItem
{
public:
    ~TSoftwareMedium() override;

    int32_t Licenses = 0;
    QString Media; // kind of medium
    int32_t ProductID = 0;
    QString SerialNo;
    int32_t VendorID = 0; // -1 none
};

// A software product row ("SoftwareProducts").
class CORVANTIS_RECORD_API TSoftwareProduct : public TInventoryItem
{
public:
    ~TSoftwareProduct() override;

    TSoftwareMedia Media; // kept empty
    QString ProductName;
    QString Platform;
    QString Publisher;
    QString Version;
};

// A vendor row ("Vendors").
class CORVANTIS_RECORD_API TVendor : public TInventoryItem
{
public:
    ~TVendor() override;

    QString Organisation;
    QStringList PostalAddress;
    QStringList PhysicalAddress;
    QString Contact;
    QString Phone;
    QString Fax;
    QString Email; // "E-mail"
};

// Frees a machine template together with the entries of its PartTemplates and
// InstallationTemplates lists, for a template whose entries were handed over with it (the
// result of a template lookup). Null is allowed.
CORVANTIS_RECORD_API void DeleteWithEntries(TComputerTemplate* computerTemplate);
