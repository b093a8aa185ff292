#pragma once

#include <cstdint>
#include <functional>

// The one way a record library export runs its work: nothing thrown leaves the export.
namespace RecordExport {

// Runs work. Returns null when it finished, otherwise the failure's text (UTF-8), which stays
// valid until the next call of run() in this library or its unload.
const char* run(const std::function<void()>& work) noexcept;

// Stores a new key where the caller asked for it (newKey may be null).
inline void giveKey(int32_t* newKey, int32_t key)
{
    if (newKey)
        *newKey = key;
}

} // namespace RecordExport
