/*
 * Reads per-user switches from the settings store, substituting a default when a value is absent.
 */
#include "Options.h"

#include "settings/SettingsStore.h"

namespace {
bool readSwitch(const char* name)
{
    const SettingsStore settings;
    const QString value = QString::fromLatin1(name);
    // An absent switch reads as on; a present one goes through readBool.
    return settings.valueExists(value) ? settings.readBool(value) : true;
}
} // namespace

bool TfrmOptions::ComputerLookupsOn()
{
    return readSwitch("Computer Lookups");
}

bool TfrmOptions::MediaLookupsOn()
{
    return readSwitch("Media Lookups");
}

bool TfrmOptions::PartLookupsOn()
{
    return readSwitch("Part Lookups");
}

bool TfrmOptions::ProductLookupsOn()
{
    return readSwitch("Product Lookups");
}

bool TfrmOptions::ServiceLookupsOn()
{
    return readSwitch("Service Lookups");
}

int TfrmOptions::RefreshRate()
{
    const SettingsStore settings;
    const QString value = QStringLiteral("Refresh Rate");
    // An absent rate reads as 1.
    return settings.valueExists(value) ? settings.readInteger(value) : 1;
}
