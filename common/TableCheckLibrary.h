#pragma once

#include "loader/LoadedLibrary.h"

#include <QString>
#include <optional>

// The table-check library loaded for one check: owns the library, through the loader the record
// libraries use (LoadedLibrary), and unloads it when destroyed (or at unload()). Move-only.
class TableCheckLibrary
{
public:
    // The file of the library on disk, and the name the system's messages give it.
    static constexpr char FileName[] = "TBLSCN.so";
    static constexpr char BareName[] = "TBLSCN.DLL";

    // Loads the library at `path`, which must be absolute (LoadedLibrary::locate() finds the
    // file of a bare name without loading anything). Returns a library that is not loaded()
    // when the path is not absolute or the file cannot be loaded; never throws. `byBareName`
    // records how the path was found, for the messages.
    static TableCheckLibrary load(const QString& path, bool byBareName);
    // True when a module of that file is already loaded in this process; loads nothing.
    static bool isLoaded(const QString& path);

    TableCheckLibrary() = default;
    TableCheckLibrary(TableCheckLibrary&& other) noexcept = default;
    TableCheckLibrary& operator=(TableCheckLibrary&& other) noexcept = default;
    ~TableCheckLibrary() = default;

    bool loaded() const { return m_library.has_value(); }
    const QString& path() const { return m_path; }
    bool byBareName() const { return m_byBareName; }
    // The address of an export, or null when the library has none.
    void* entry(const char* name) const;
    // Unloads now; harmless when not loaded.
    void unload();

private:
    std::optional<LoadedLibrary> m_library;
    QString m_path;
    bool m_byBareName = false;
};
