#pragma once

#include "TestHelpers.h"

#include <QString>
#include <functional>

namespace TableCheckTest {

// Runs the check as both programs call it: [False, directory]. Throws AppError.
void checkTables(const QString& directory);

// Sets (or, with an empty text, removes) the engine directory setting "DLLPath".
void setEngineDirectory(const QString& directory);

// True when the library file is loaded in this process.
bool isLoaded(const QString& libraryPath);

} // namespace TableCheckTest
