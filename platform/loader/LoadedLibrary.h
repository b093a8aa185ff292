#pragma once

#include <QString>

// A shared library loaded by its bare file name ("Orrindel.so") and unloaded when the object
// goes. The file is looked for in the program folder (ProgramFolder::path()), then in the
// absolute entries of LD_LIBRARY_PATH, in that order, and only the file found is loaded.
// Nothing else is searched: not the current directory (an empty or relative loader-path
// entry is skipped), not the loader cache or the system folders. Only a full path ever reaches
// dlopen, so nothing is mapped (and no constructor runs) before it is found allowed. The
// libraries' own dependencies (the common and platform libraries, Qt) are loaded by every
// program already and are matched by name, so the system loader searches for none of them.
//
// Failures raise AppError with the codes the record library callers show:
//   "[LoadLibrary Fail] GetLastError reports: <n>"
//   "[GetProcAddress Fail] GetLastError reports: <n>"
// where <n> is the errno the failed step left, or 0. The loader's own text (dlerror) goes to
// the log as a warning.
class LoadedLibrary
{
public:
    // Loads the library. Throws AppError (LoadLibrary Fail) when it cannot be found or loaded,
    // or when the name is not a bare file name.
    explicit LoadedLibrary(const QString& bareName);
    // Loads exactly the file at `absolutePath` (a library another setting names in full).
    // Throws AppError (LoadLibrary Fail) when the path is not absolute or the file cannot be
    // loaded.
    static LoadedLibrary fromFile(const QString& absolutePath);
    // The file a bare name would load, as an absolute path, found as the constructor finds it;
    // "" when there is none or the name is not a bare file name. Loads nothing.
    static QString locate(const QString& bareName);
    ~LoadedLibrary();

    LoadedLibrary(LoadedLibrary&& other) noexcept;
    LoadedLibrary& operator=(LoadedLibrary&& other) noexcept;
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    // The address of the export of that name. Throws AppError (GetProcAddress Fail) when the
    // library has no such export.
    void* symbol(const char* exportName) const;

    // The address of the export of that name, or null when the library has none. Never throws.
    void* findSymbol(const char* exportName) const noexcept;

    // The export as a function pointer of type F.
    template <class F> F function(const char* exportName) const
    {
        return reinterpret_cast<F>(symbol(exportName));
    }

    // The file that was loaded, as an absolute path.
    const QString& path() const { return m_path; }

private:
    struct FullPath
    {
        QString path;
    };
    explicit LoadedLibrary(FullPath file);
    void open(const QString& file, const QString& shownName);
    void unload() noexcept;

    void* m_handle = nullptr;
    QString m_path;
};
