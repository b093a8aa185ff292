#pragma once

#include <QString>

// The table-check library loaded for one check: owns the module handle and unloads it when
// destroyed (or at unload()). Move-only.
class TableCheckLibrary
{
public:
    // The file of the library on disk, and the name the system's messages give it.
    static constexpr char FileName[] = "TBLSCN.so";
    static constexpr char BareName[] = "TBLSCN.DLL";

    // Loads the library at `path`: an absolute file path, or a bare name for the system
    // loader's search (a copy that search finds in the current directory is refused). Returns
    // a library that is not loaded() when the file cannot be loaded; never throws. `byBareName`
    // records how the path was found, for the messages.
    static TableCheckLibrary load(const QString& path, bool byBareName);
    // True when a module of that file is already loaded in this process; loads nothing.
    static bool isLoaded(const QString& path);

    TableCheckLibrary() = default;
    TableCheckLibrary(TableCheckLibrary&& other) noexcept;
    TableCheckLibrary& operator=(TableCheckLibrary&& other) noexcept;
    ~TableCheckLibrary();

    bool loaded() const { return m_handle != nullptr; }
    const QString& path() const { return m_path; }
    bool byBareName() const { return m_byBareName; }
    // The address of an export, or null when the library has none.
    void* entry(const char* name) const;
    // Unloads now; harmless when not loaded.
    void unload();

private:
    void* m_handle = nullptr;
    QString m_path;
    bool m_byBareName = false;
};
