#pragma once

#include <QString>
#include <utility>

// A new object of type T made from `args` (its owner among them, which then deletes it) and
// named `name`: tests, stored settings and screen readers find objects by their names.
template <typename T, typename... Args> T* named(const char* name, Args&&... args)
{
    auto* object = new T(std::forward<Args>(args)...);
    object->setObjectName(QString::fromLatin1(name));
    return object;
}
