/*
 * Drives the table check as the programs do, edits the engine directory setting, and asks the
 * dynamic loader whether a library is mapped.
 */
#include "TableCheckTestSupport.h"

#include "MakeDB.h"
#include "TaggedValueList.h"
#include "core/AppError.h"
#include "settings/SettingsStore.h"

#include <QFile>

#include <dlfcn.h>

void TableCheckTest::checkTables(const QString& directory)
{
    TaggedValueList list;
    list.boolean(false).longText(directory);
    MakeDB::CheckTables(list.first(), list.lastIndex());
}

void TableCheckTest::setEngineDirectory(const QString& directory)
{
    SettingsStore engine(QStringLiteral("Software/Borland/Database Engine"));
    if (directory.isEmpty())
        engine.remove(QStringLiteral("DLLPath"));
    else
        engine.writeString(QStringLiteral("DLLPath"), directory);
    engine.sync();
}

bool TableCheckTest::isLoaded(const QString& libraryPath)
{
    // With RTLD_NOLOAD, a handle comes back only when the file is already mapped, and the file is
    // never loaded; the handle adds a reference, so it is closed again.
    void* handle = dlopen(QFile::encodeName(libraryPath).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr)
        return false;
    dlclose(handle);
    return true;
}
