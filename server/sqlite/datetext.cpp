// SPDX-License-Identifier: MIT
#include "datetext.h"

namespace server {

QString dateToStorage(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

std::optional<QDateTime> dateFromStorage(const char *s, int n)
{
    // Fixed layout: 0123-56-89 12:45:78
    if (n != 19 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':')
        return std::nullopt;
    // Only ever clears `ok`, so one flag serves all six fields: a letter in the month is still
    // remembered after the seconds have been read.
    auto num = [s](int at, int len, bool &ok) {
        int v = 0;
        for (int i = at; i < at + len; ++i) {
            if (s[i] < '0' || s[i] > '9') {
                ok = false;
                return 0;
            }
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    bool ok = true;
    const QDate date(num(0, 4, ok), num(5, 2, ok), num(8, 2, ok));
    const QTime time(num(11, 2, ok), num(14, 2, ok), num(17, 2, ok));
    // Digits alone are not enough: 2023-02-30 or 24:00:00 reads without trouble, but QDate or
    // QTime finds it invalid.
    if (!ok || !date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

std::optional<QDateTime> dateFromStorage(QStringView text)
{
    // A text of another length can never match the layout, so it is turned away before any copy is
    // made.
    if (text.size() != 19)
        return std::nullopt;
    const QByteArray latin = text.toLatin1();
    return dateFromStorage(latin.constData(), int(latin.size()));
}

} // namespace server
