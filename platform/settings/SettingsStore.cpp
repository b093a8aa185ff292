/*
 * Keeps one INI-format QSettings per store in the user scope, opened inside the sub-key's group
 * when one is given. Reads go through rawValue(), and typed reads convert through text, raising
 * AppError when that fails. Writes go to QSettings, and sync() flushes them and checks the status.
 */
#include "SettingsStore.h"

#include "core/AppError.h"

#include <QSettings>

struct SettingsStore::Impl
{
    QSettings settings{QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vantrel"),
                       QStringLiteral("Corvantis Lite")};
};

SettingsStore::SettingsStore(const QString& subKey) : d(new Impl)
{
    // The group stays open for the object's life, so every name below is relative to it.
    if (!subKey.isEmpty())
        d->settings.beginGroup(subKey);
}

SettingsStore::~SettingsStore()
{
    delete d;
}

bool SettingsStore::valueExists(const QString& name) const
{
    return d->settings.contains(name);
}

QVariant SettingsStore::rawValue(const QString& name) const
{
    return d->settings.value(name);
}

QString SettingsStore::readString(const QString& name) const
{
    const QVariant v = rawValue(name);
    if (!v.isValid())
        return QString();
    // An INI group read as a value (a sub-key of that name) comes back as a list.
    if (v.typeId() == QMetaType::QStringList)
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return v.toString();
}

int SettingsStore::readInteger(const QString& name) const
{
    const QVariant v = rawValue(name);
    bool ok = false;
    // The value is read through its text, trimmed: " 42 " gives 42 and "fast" fails; an absent
    // value has empty text, so it fails too.
    const int value = v.toString().trimmed().toInt(&ok);
    if (!v.isValid() || !ok)
        throw AppError(QStringLiteral("Invalid data type for '%1'").arg(name));
    return value;
}

bool SettingsStore::readBool(const QString& name) const
{
    return readInteger(name) != 0;
}

void SettingsStore::writeString(const QString& name, const QString& value)
{
    d->settings.setValue(name, value);
}

void SettingsStore::writeInteger(const QString& name, int value)
{
    d->settings.setValue(name, value);
}

void SettingsStore::writeBool(const QString& name, bool value)
{
    // Stored as 1 or 0, the form readBool() reads back through readInteger().
    d->settings.setValue(name, value ? 1 : 0);
}

void SettingsStore::remove(const QString& name)
{
    d->settings.remove(name);
}

void SettingsStore::sync()
{
    d->settings.sync();
    if (d->settings.status() != QSettings::NoError)
        throw AppError(
            QStringLiteral("Could not save the settings to %1").arg(d->settings.fileName()));
}
