// SPDX-License-Identifier: MIT
#include "sqlscript.h"

#include <QRegularExpression>

namespace erpdb {

QStringList splitScript(const QString &script)
{
    static const QRegularExpression blockStart(QStringLiteral(R"(^\s*(BEGIN|DECLARE)\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    QStringList statements;
    QStringList current;
    bool block = false;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (current.isEmpty()) {
            if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--")))
                continue;
            block = blockStart.match(line).hasMatch();
        }
        if (block) {
            if (trimmed == QLatin1String("/")) {
                statements << current.join(QLatin1Char('\n'));
                current.clear();
            } else {
                current << line;
            }
            continue;
        }
        if (trimmed.endsWith(QLatin1Char(';'))) {
            QString last = line;
            last.truncate(last.lastIndexOf(QLatin1Char(';')));
            current << last;
            statements << current.join(QLatin1Char('\n'));
            current.clear();
        } else {
            current << line;
        }
    }
    if (!current.isEmpty() && !current.join(QString()).trimmed().isEmpty())
        statements << current.join(QLatin1Char('\n'));
    return statements;
}

} // namespace erpdb
