#include "TableCheckLibrary.h"

#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <utility>

#include <dlfcn.h>
#include <link.h>

namespace {

QString fileOf(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr)
        return QString();
    return QFile::decodeName(map->l_name);
}

// An empty or relative entry in LD_LIBRARY_PATH lets the loader's search reach the current
// directory; a copy found there is not taken.
bool inCurrentDirectory(const QString& file)
{
    const QString folder = QFileInfo(file).canonicalPath();
    return !folder.isEmpty() && folder == QDir::current().canonicalPath() &&
           folder != QDir(ProgramFolder::path()).canonicalPath();
}

} // namespace

TableCheckLibrary TableCheckLibrary::load(const QString& path, bool byBareName)
{
    TableCheckLibrary library;
    library.m_path = path;
    library.m_byBareName = byBareName;
    library.m_handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library.m_handle != nullptr && !path.contains(QLatin1Char('/')) &&
        inCurrentDirectory(fileOf(library.m_handle)))
        library.unload();
    return library;
}

bool TableCheckLibrary::isLoaded(const QString& path)
{
    // RTLD_NOLOAD matches the file itself, whatever name it was loaded by, and only adds a
    // reference, which is given back at once.
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}

TableCheckLibrary::TableCheckLibrary(TableCheckLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path)),
      m_byBareName(other.m_byBareName)
{}

TableCheckLibrary& TableCheckLibrary::operator=(TableCheckLibrary&& other) noexcept
{
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_byBareName = other.m_byBareName;
    }
    return *this;
}

TableCheckLibrary::~TableCheckLibrary()
{
    unload();
}

void* TableCheckLibrary::entry(const char* name) const
{
    return m_handle != nullptr ? dlsym(m_handle, name) : nullptr;
}

void TableCheckLibrary::unload()
{
    if (m_handle != nullptr)
        dlclose(std::exchange(m_handle, nullptr));
}
