#pragma once

#include "loader/LoadedLibrary.h"

#include <memory>
#include <utility>

// An object a record library returned, held together with that library: the object is freed
// first (with its deleter), then the library is unloaded. get() is null when the library found
// no such row. Movable by construction only, so the order can never be broken by assignment.
template <class T> class RecordLibraryObject
{
public:
    using Deleter = void (*)(T*);

    RecordLibraryObject(LoadedLibrary library, T* object, Deleter deleter)
        : m_library(std::move(library)), m_object(object, deleter)
    {}
    RecordLibraryObject(RecordLibraryObject&&) noexcept = default;
    RecordLibraryObject& operator=(RecordLibraryObject&&) = delete;

    T* get() const { return m_object.get(); }
    T* operator->() const { return m_object.get(); }
    T& operator*() const { return *m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    // Members go in reverse order: the object before the library.
    LoadedLibrary m_library;
    std::unique_ptr<T, Deleter> m_object;
};
