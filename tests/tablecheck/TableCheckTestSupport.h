#pragma once

#include <QString>
#include <functional>

namespace TableCheckTest {

// The message of the AppError the action throws; an empty text when it throws none.
QString errorOf(const std::function<void()>& action);

// Runs the check as both programs call it: [False, directory]. Throws AppError.
void checkTables(const QString& directory);

// Sets (or, with an empty text, removes) the engine directory setting "DLLPath".
void setEngineDirectory(const QString& directory);

// True when the library file is loaded in this process.
bool isLoaded(const QString& libraryPath);

} // namespace TableCheckTest
