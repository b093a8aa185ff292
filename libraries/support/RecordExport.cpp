#include "RecordExport.h"

#include "core/AppError.h"

#include <QByteArray>

#include <exception>

namespace {
// One text per library: the caller copies it before its next call or the unload.
QByteArray& failureText()
{
    static QByteArray text;
    return text;
}
} // namespace

const char* RecordExport::run(const std::function<void()>& work) noexcept
{
    try {
        try {
            work();
            return nullptr;
        } catch (const AppError& e) {
            failureText() = e.message().toUtf8();
        } catch (const std::exception& e) {
            failureText() = QByteArray(e.what());
        } catch (...) {
            failureText() = QByteArray("The record library failed for an unknown reason.");
        }
        if (failureText().isEmpty())
            failureText() = QByteArray("The record library failed without saying why.");
        return failureText().constData();
    } catch (...) {
        // Even keeping the text failed (no memory): a fixed text still says something went wrong.
        return "The record library failed.";
    }
}
