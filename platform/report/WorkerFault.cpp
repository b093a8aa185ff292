/*
 * Turns whatever a worker thread caught into an AppError exception_ptr, and keeps one process-wide
 * test hook that reach() calls. The hook is a function pointer held in an atomic, so setting and
 * reading it take no lock.
 */
#include "WorkerFault.h"

#include "core/AppError.h"

#include <atomic>
#include <new>

namespace {
std::atomic<WorkerFault::Hook> hook{nullptr};
} // namespace

namespace WorkerFault {

std::exception_ptr caught(const QString& doing)
{
    QString reason;
    try {
        // Rethrows the exception in flight so the clauses below can sort it by type.
        throw;
    } catch (const AppError&) {
        return std::current_exception();
    } catch (const std::bad_alloc&) {
        reason = QStringLiteral("there is not enough memory.");
    } catch (const std::exception& e) {
        reason = QString::fromLocal8Bit(e.what());
    } catch (...) {
        reason = QStringLiteral("an unexpected error occurred.");
    }
    return std::make_exception_ptr(AppError(QStringLiteral("%1 failed: %2").arg(doing, reason)));
}

void reach(Point point)
{
    // Read on every page packed: a relaxed load costs next to nothing.
    if (const Hook set = hook.load(std::memory_order_relaxed))
        set(point);
}

void setHook(Hook set)
{
    hook.store(set);
}

} // namespace WorkerFault
