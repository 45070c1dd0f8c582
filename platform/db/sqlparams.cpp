// SPDX-License-Identifier: MIT
#include "sqlparams.h"

namespace db {

namespace {

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$') || c == QLatin1Char('#');
}

// Index just past the closing `quote` of a quoted run starting at `from` (the opening
// quote). A doubled quote inside ends one run and opens the next, which comes to the same.
qsizetype skipQuoted(const QString &sql, qsizetype from, QChar quote)
{
    const qsizetype end = sql.indexOf(quote, from + 1);
    return end < 0 ? sql.size() : end + 1;
}

} // namespace

QList<ParamMarker> findParamMarkers(const QString &sql)
{
    QList<ParamMarker> markers;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = skipQuoted(sql, i, c);
        } else if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            const qsizetype end = sql.indexOf(QLatin1Char('\n'), i + 2);
            i = end < 0 ? n : end + 1;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char(':') && next == QLatin1Char(':')) {
            i += 2; // a cast or a label, never a marker
        } else if (c == QLatin1Char(':') && isNameChar(next)) {
            qsizetype end = i + 1;
            while (end < n && isNameChar(sql.at(end)))
                ++end;
            markers.append({i, end - i, sql.mid(i + 1, end - i - 1)});
            i = end;
        } else {
            ++i; // ":=" and a lone colon end here too
        }
    }
    return markers;
}

} // namespace db
