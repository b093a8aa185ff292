#include "TableCheckLibrary.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>

#include <dlfcn.h>

TableCheckLibrary TableCheckLibrary::load(const QString& path, bool byBareName)
{
    TableCheckLibrary library;
    library.m_path = path;
    library.m_byBareName = byBareName;
    // A bare name is never handed on: the system loader's own search would reach the current
    // directory through an empty LD_LIBRARY_PATH entry, and a library's constructors run as
    // soon as it is mapped.
    if (!QDir::isAbsolutePath(path))
        return library;
    try {
        library.m_library.emplace(LoadedLibrary::fromFile(path));
    } catch (const AppError&) {
        // Not loadable: the caller tries the next place or says the library was not found.
    }
    return library;
}

bool TableCheckLibrary::isLoaded(const QString& path)
{
    // RTLD_NOLOAD matches the file itself, whatever name it was loaded by, and only adds a
    // reference, which is given back at once. A path without a slash is not looked up at all.
    if (!path.contains(QLatin1Char('/')))
        return false;
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

void* TableCheckLibrary::entry(const char* name) const
{
    return m_library ? m_library->findSymbol(name) : nullptr;
}

void TableCheckLibrary::unload()
{
    m_library.reset();
}
