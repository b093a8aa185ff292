#pragma once

#include <QDateTime>
#include <QString>

// The common routines. They hold no state: every call reads the settings afresh.

// The database engine's network control directory every program sets at start-up: "c:\".
QString DefaultNetDir();

// The database directory: the setting "Network Directory". When it is missing or empty the
// program folder, with a trailing "/", is written back and returned. The directory is not
// checked here; a wrong one shows when the first table opens.
QString GetNetworkDirectory();

// The database directory as the setting "Network Directory" names it; empty when it is missing
// or empty. Never writes the setting: for the record libraries, which may run in a host that is
// not one of the programs (only a program writes its own folder there).
QString ReadNetworkDirectory();

// Confirm false: a plain message captioned with the application title; returns 1.
// Confirm true: an OK/Cancel box with an empty caption and no icon; returns 1 for OK and 2 when
// the box is cancelled (Cancel, Esc or closing it). Callers go ahead unless the result is 2.
int ShowMsg(const QString& msg, bool confirm);

// The date as a local-SQL date literal: month, day and two-digit year, separated by the user's
// date separator (QLocale()), in double quotes; 4 July 1999 gives "07/04/99". The time of day is
// ignored. For display and compatibility only: queries bind their dates as QDate parameters.
QString SQLDate(const QDateTime& value);

// The date separator of the locale's short date format ('/' when it has none).
QChar DateSeparator(const QLocale& locale);
