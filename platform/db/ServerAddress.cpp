/*
 * Turns a connection file or string into a ServerAddress by letting libpq's PQconninfoParse read
 * it, so keyword=value pairs and URIs are both accepted. fromFile joins the file's lines, without
 * blanks and '#' lines, and hands them to fromString. fromString refuses an empty string, one
 * libpq cannot parse, and any password, then keeps each option libpq reports with a value.
 * description and withDatabase then work only from the stored host, port, database name and
 * options.
 */
#include "ServerAddress.h"

#include "core/AppError.h"

#include <QDir>
#include <QFile>

#include <libpq-fe.h>
#include <memory>

namespace {

// Lets the option array from PQconninfoParse be released by PQconninfoFree on every path,
// including the throws that refuse makes while the array is still held.
struct OptionsFree
{
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsFree>;

} // namespace

// Backslashes are doubled before quotes are escaped; in the other order the backslash added before
// each quote would be doubled too. Example: a\b gives 'a\\b', it's gives 'it\'s'.
QString ServerAddress::quoted(const QString& value)
{
    QString escaped = value;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

ServerAddress ServerAddress::fromFile(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        throw AppError(QStringLiteral("The connection file \"%1\" cannot be read: %2")
                           .arg(QDir::toNativeSeparators(file), in.errorString()));
    QStringList parts;
    // Example: the lines "host=a", "# note", "port=5432 " become "host=a port=5432"; trimming also
    // drops a trailing carriage return left by Windows line ends.
    for (const QString& line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        const QString text = line.trimmed();
        if (!text.isEmpty() && !text.startsWith(QLatin1Char('#')))
            parts << text;
    }
    return fromString(parts.join(QLatin1Char(' ')), QDir::toNativeSeparators(file));
}

ServerAddress ServerAddress::fromString(const QString& connectionString, const QString& source)
{
    // Always throws, so nothing after a call to refuse runs for that input.
    const auto refuse = [&](const QString& why) {
        throw AppError(
            QStringLiteral("The connection file \"%1\" cannot be used: %2").arg(source, why));
    };
    if (connectionString.trimmed().isEmpty())
        refuse(QStringLiteral("it holds no connection string (host=… port=… dbname=… user=…)."));
    char* error = nullptr;
    // On a parse error PQconninfoParse returns null and may set `error` to a message that libpq
    // allocated, which PQfreemem releases; "?" stands when it gives none.
    const Options options(PQconninfoParse(connectionString.toUtf8().constData(), &error));
    if (!options) {
        const QString why = error ? QString::fromUtf8(error).trimmed() : QStringLiteral("?");
        PQfreemem(error);
        refuse(why);
    }
    ServerAddress address;
    address.m_connectionString = connectionString.trimmed();
    address.m_source = source;
    // The array ends at an entry whose keyword is null; entries for keywords the string does not
    // set have no value and are passed over.
    for (const PQconninfoOption* option = options.get(); option->keyword; ++option) {
        if (!option->val || !*option->val)
            continue;
        const QLatin1String keyword(option->keyword);
        const QString value = QString::fromUtf8(option->val);
        // Refused even though the string is otherwise valid, and before the option is stored.
        if (keyword == QLatin1String("password"))
            refuse(QStringLiteral("it holds a password. Keep passwords out of it: give them in "
                                  "the password file of the server's client library "
                                  "(~/.pgpass), or let the server authenticate otherwise."));
        address.m_options.append({QString::fromLatin1(option->keyword), value});
        if (keyword == QLatin1String("dbname"))
            address.m_databaseName = value;
        else if (keyword == QLatin1String("host") || keyword == QLatin1String("hostaddr"))
            address.m_host = value;
        else if (keyword == QLatin1String("port"))
            address.m_port = value;
    }
    return address;
}

QString ServerAddress::description() const
{
    const QString database =
        m_databaseName.isEmpty() ? QStringLiteral("the user's own database") : m_databaseName;
    const QString host = m_host.isEmpty() ? QStringLiteral("the local server") : m_host;
    // Without a port no colon is added: "inventory on the local server".
    const QString port = m_port.isEmpty() ? QString() : QLatin1Char(':') + m_port;
    return QStringLiteral("%1 on %2%3").arg(database, host, port);
}

QString ServerAddress::withDatabase(const QString& databaseName) const
{
    // Rebuilt from what libpq read, so a URI works as well as keyword=value pairs.
    QStringList parts;
    // Any dbname read from the string is dropped and the new one is appended last, so
    // keyword=value pairs come out even when the original was a URI. Example: host=a dbname=x with
    // "y" gives host='a' dbname='y'.
    for (const auto& [keyword, value] : m_options) {
        if (keyword != QLatin1String("dbname"))
            parts << keyword + QLatin1Char('=') + quoted(value);
    }
    parts << QStringLiteral("dbname=") + quoted(databaseName);
    return parts.join(QLatin1Char(' '));
}
