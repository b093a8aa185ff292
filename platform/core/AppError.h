#pragma once

#include <QString>
#include <exception>

// The one exception type of the system: a failure that carries the text shown to the user.
// Every layer raises it for a failure the user must see; the error guard (ui/ErrorGuard.h)
// turns it into a plain message box.
class AppError : public std::exception
{
public:
    explicit AppError(QString message);

    const QString& message() const noexcept { return m_message; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};
