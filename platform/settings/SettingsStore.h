#pragma once

#include <QString>
#include <QVariant>

// The per-user settings store. The system's key "\Software\Vantrel\Corvantis Lite" is the root
// of a QSettings INI file (organisation "Vantrel", application "Corvantis Lite"); a sub-key is a
// group, written with '/' ("Mossgrove", "Software/Borland/Database Engine").
//
// Every object reads the file afresh when created and holds no state beyond that; writes reach
// the file when the object is destroyed or sync() is called. Reads never create anything.
//
// Typed reads raise AppError naming the value when the stored text cannot be taken as the type
// asked for (for example "fast" where an integer is expected).
class SettingsStore
{
public:
    // Opens the given sub-key of the system's key; an empty path opens the key itself.
    explicit SettingsStore(const QString& subKey = QString());
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    bool valueExists(const QString& name) const;

    // Absent values read as an empty text.
    QString readString(const QString& name) const;
    // Absent values raise AppError; test valueExists() first where a default applies.
    int readInteger(const QString& name) const;
    // A 32-bit integer read as a Boolean: 0 is false, any other integer true.
    bool readBool(const QString& name) const;

    void writeString(const QString& name, const QString& value);
    void writeInteger(const QString& name, int value);
    void writeBool(const QString& name, bool value);
    void remove(const QString& name);

    // Flushes pending writes; raises AppError when the file cannot be written.
    void sync();

private:
    QVariant rawValue(const QString& name) const;

    struct Impl;
    Impl* d;
};
