#pragma once

#include <QString>
#include <functional>
#include <type_traits>

// Runs a slot or event handler so that no exception crosses Qt's event loop or a C export.
namespace ErrorGuard {

// Runs fn. An exception (AppError or any std::exception) is shown through the message service
// as a plain error box and the call returns false; the caller's window stays as it was.
bool run(const std::function<void()>& fn);

// As run(), but an exception is only logged as a warning, prefixed with context: for timer
// ticks and other work the user did not start.
bool runQuietly(const QString& context, const std::function<void()>& fn);

// The text an exception carries, for callers that must report it in another way.
QString messageOf(const std::exception& e);

} // namespace ErrorGuard

// Connect helper: wraps a handler in ErrorGuard::run. The handler may take the signal's
// arguments or none of them.
//   connect(btnOK, &QPushButton::clicked, this, guarded([this] { accept(); }));
template <typename F> auto guarded(F fn)
{
    return [fn = std::move(fn)](auto&&... args) {
        ErrorGuard::run([&] {
            if constexpr (std::is_invocable_v<const F&, decltype(args)...>)
                fn(std::forward<decltype(args)>(args)...);
            else
                fn();
        });
    };
}
