#include "LoadedLibrary.h"

#include "core/AppError.h"
#include "core/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dlfcn.h>
#include <link.h>
#include <utility>

namespace {

[[noreturn]] void failLoad(const QString& name, int code, const QString& reason)
{
    qWarning("Cannot load library %s: %s", qUtf8Printable(name), qUtf8Printable(reason));
    throw AppError(QStringLiteral("[LoadLibrary Fail] GetLastError reports: %1").arg(code));
}

QString dlerrorText()
{
    const char* text = dlerror();
    return text ? QString::fromLocal8Bit(text) : QString();
}

QString fileOf(void* handle)
{
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return {};
    return QFileInfo(QFile::decodeName(map->l_name)).absoluteFilePath();
}

// Folders a library may come from, in order: the program folder, then the absolute entries of
// LD_LIBRARY_PATH. An empty or relative entry would make the system loader look in the current
// directory, so it is skipped; the path is resolved here and dlopen only ever gets a full path,
// so no library is mapped (and its constructors run) before it is known to be allowed.
QStringList searchFolders()
{
    QStringList folders{ProgramFolder::path()};
    const QString loaderPath = qEnvironmentVariable("LD_LIBRARY_PATH");
    for (const QString& entry : loaderPath.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(entry))
            folders << entry;
    }
    return folders;
}

bool isBareName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
           name != QLatin1String("..");
}

QString resolve(const QString& bareName)
{
    for (const QString& folder : searchFolders()) {
        const QFileInfo file(QDir(folder).filePath(bareName));
        if (file.isFile())
            return file.absoluteFilePath();
    }
    return {};
}

} // namespace

LoadedLibrary::LoadedLibrary(const QString& bareName)
{
    if (!isBareName(bareName))
        failLoad(bareName, EINVAL, QStringLiteral("not a bare file name"));
    const QString file = resolve(bareName);
    if (file.isEmpty())
        failLoad(bareName, ENOENT, QStringLiteral("not in the program folder or the loader path"));
    open(file, bareName);
}

LoadedLibrary::LoadedLibrary(FullPath file)
{
    if (!QDir::isAbsolutePath(file.path))
        failLoad(file.path, EINVAL, QStringLiteral("not an absolute path"));
    open(file.path, file.path);
}

LoadedLibrary LoadedLibrary::fromFile(const QString& absolutePath)
{
    return LoadedLibrary(FullPath{absolutePath});
}

QString LoadedLibrary::locate(const QString& bareName)
{
    return isBareName(bareName) ? resolve(bareName) : QString();
}

// Only ever a full path reaches dlopen: a name with no slash would send the system loader
// along its own search, which an empty LD_LIBRARY_PATH entry extends to the current directory.
void LoadedLibrary::open(const QString& file, const QString& shownName)
{
    errno = 0;
    m_handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    const int code = errno;
    if (!m_handle)
        failLoad(shownName, code, dlerrorText());
    m_path = fileOf(m_handle);
    if (m_path.isEmpty())
        m_path = file;
}

LoadedLibrary::~LoadedLibrary()
{
    unload();
}

LoadedLibrary::LoadedLibrary(LoadedLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)), m_path(std::move(other.m_path))
{}

LoadedLibrary& LoadedLibrary::operator=(LoadedLibrary&& other) noexcept
{
    if (this != &other) {
        unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
    }
    return *this;
}

void* LoadedLibrary::symbol(const char* exportName) const
{
    if (!m_handle)
        throw AppError(QStringLiteral("[GetProcAddress Fail] GetLastError reports: %1").arg(EBADF));
    dlerror(); // clear any earlier text, so a failure below is this lookup's own
    errno = 0;
    void* address = dlsym(m_handle, exportName);
    const int code = errno;
    if (!address) {
        qWarning("Cannot find export %s in %s: %s", exportName, qUtf8Printable(m_path),
                 qUtf8Printable(dlerrorText()));
        throw AppError(QStringLiteral("[GetProcAddress Fail] GetLastError reports: %1").arg(code));
    }
    return address;
}

void* LoadedLibrary::findSymbol(const char* exportName) const noexcept
{
    return m_handle ? dlsym(m_handle, exportName) : nullptr;
}

void LoadedLibrary::unload() noexcept
{
    if (m_handle && dlclose(m_handle) != 0)
        qWarning("Cannot unload library %s: %s", qUtf8Printable(m_path), dlerror());
    m_handle = nullptr;
}
