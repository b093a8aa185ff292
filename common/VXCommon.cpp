/*
 * Shared helpers for settings, messages and dates. The network directory is read from
 * SettingsStore on each call, and GetNetworkDirectory fills it in when it is empty. ShowMsg hands
 * messages to MessageService, and SQLDate builds a date text using the separator that
 * DateSeparator picks from the locale.
 */
#include "VXCommon.h"

#include "core/ProgramFolder.h"
#include "settings/SettingsStore.h"
#include "ui/MessageService.h"

#include <QLocale>

namespace {
const QString NetworkDirectoryValue = QStringLiteral("Network Directory");
}

QString DefaultNetDir()
{
    return QStringLiteral("c:\\");
}

QString GetNetworkDirectory()
{
    SettingsStore settings;
    QString dir = settings.readString(NetworkDirectoryValue);
    if (dir.isEmpty()) {
        dir = ProgramFolder::path() + QLatin1Char('/');
        // Writing the folder back and syncing means later calls, ReadNetworkDirectory among them,
        // find a value instead of an empty one.
        settings.writeString(NetworkDirectoryValue, dir);
        settings.sync();
    }
    return dir;
}

QString ReadNetworkDirectory()
{
    return SettingsStore().readString(NetworkDirectoryValue);
}

int ShowMsg(const QString& msg, bool confirm)
{
    MessageService& service = MessageService::instance();
    if (!confirm) {
        service.information(msg);
        return MessageService::Ok;
    }
    // Any answer other than Cancelled is reported as Ok.
    return service.question(msg) == MessageService::Cancelled ? MessageService::Cancelled
                                                              : MessageService::Ok;
}

QChar DateSeparator(const QLocale& locale)
{
    // Takes the first character that is neither a letter, a space nor a quote: for "dd.MM.yyyy"
    // that is '.', and for "M/d/yy" it is '/'.
    for (const QChar c : locale.dateFormat(QLocale::ShortFormat)) {
        if (!c.isLetter() && !c.isSpace() && c != QLatin1Char('\''))
            return c;
    }
    return QLatin1Char('/');
}

QString SQLDate(const QDateTime& value)
{
    const QDate d = value.date();
    const QChar sep = DateSeparator(QLocale());
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // year % 100 with zero padding turns 1999 into 99 and 2005 into 05.
    return QLatin1Char('"') + two(d.month()) + sep + two(d.day()) + sep + two(d.year() % 100) +
           QLatin1Char('"');
}
