/*
 * Converts between day-count dates and calendar dates, raises the shared list errors, keeps a list
 * of parts to parts only, and frees a machine template with its entries. Both converters measure
 * from one day-zero date and map -1.0 to an empty optional and back.
 */
#include "InventoryObjects.h"

#include "VX3_Constants.h"
#include "core/AppError.h"

#include <cmath>

namespace {
const QDate& dayZero()
{
    static const QDate value(1899, 12, 30);
    return value;
}
} // namespace

std::optional<QDate> DoubleToDate(double value)
{
    if (value == VX3::NoDate)
        return std::nullopt;
    // Far beyond any calendar QDate keeps, and a guard for the conversion to an integer.
    constexpr double maxDays = 1e9;
    if (!std::isfinite(value) || std::fabs(value) > maxDays)
        throw AppError(QStringLiteral("Invalid date value: %1").arg(value));
    // The whole part counts days on either side of day zero; the fraction is a time of day.
    return dayZero().addDays(static_cast<qint64>(std::trunc(value)));
}

double DateToDouble(const std::optional<QDate>& date)
{
    if (!date || !date->isValid())
        return VX3::NoDate;
    return static_cast<double>(dayZero().daysTo(*date));
}

void ThrowListIndexError(int index)
{
    throw AppError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

void ThrowNullEntryError()
{
    throw AppError(QStringLiteral("A list entry must not be empty"));
}

TPartTemplates::~TPartTemplates() = default;

int TPartTemplates::Add(TPartTemplate* entry)
{
    return RecordList<TPartTemplate>::Add(entry);
}

int TParts::Add(TPartTemplate* entry)
{
    // A null entry passes this test and is then refused by the base Add with the null-entry error.
    if (entry && !dynamic_cast<TPart*>(entry))
        throw AppError(QStringLiteral("Only a part can be added to a list of parts"));
    return TPartTemplates::Add(entry);
}

TPart* TParts::GetItem(int index) const
{
    // Add let only parts in.
    return static_cast<TPart*>(TPartTemplates::GetItem(index));
}

// Defining the virtual destructors out of line emits each class's virtual table and type
// information in this library.
TInventoryItem::~TInventoryItem() = default;
TComputerTemplate::~TComputerTemplate() = default;
TComputer::~TComputer() = default;
TPartTemplate::~TPartTemplate() = default;
TPart::~TPart() = default;
TServiceLog::~TServiceLog() = default;
TSoftwareInstallation::~TSoftwareInstallation() = default;
TSoftwareMedium::~TSoftwareMedium() = default;
TSoftwareProduct::~TSoftwareProduct() = default;
TVendor::~TVendor() = default;

void DeleteWithEntries(TComputerTemplate* computerTemplate)
{
    if (!computerTemplate)
        return;
    // Entries go through their virtual destructors, so a TPart entry is destroyed as a TPart; the
    // lists themselves are members and go with the template.
    for (TPartTemplate* entry : computerTemplate->PartTemplates)
        delete entry;
    for (TSoftwareInstallation* entry : computerTemplate->InstallationTemplates)
        delete entry;
    delete computerTemplate;
}
