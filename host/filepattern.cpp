// SPDX-License-Identifier: MIT
#include "filepattern.h"

#include <QRegularExpression>

namespace host {

namespace {

const QRegularExpression &fieldExpression()
{
    static const QRegularExpression expression(QStringLiteral("\\{([^{}/\\\\]*)\\}"));
    return expression;
}

} // namespace

QStringList FilePattern::fieldNames()
{
    return {QStringLiteral("empresa"), QStringLiteral("equipe"), QStringLiteral("agente"),
            QStringLiteral("nome"),    QStringLiteral("de"),     QStringLiteral("ate"),
            QStringLiteral("ano"),     QStringLiteral("mes")};
}

QStringList FilePattern::fieldsOf(const QString &pattern, QString *unknown)
{
    QStringList fields;
    const QStringList known = fieldNames();
    auto it = fieldExpression().globalMatch(pattern);
    while (it.hasNext()) {
        const QString name = it.next().captured(1);
        if (!known.contains(name)) {
            if (unknown && unknown->isEmpty())
                *unknown = QLatin1Char('{') + name + QLatin1Char('}');
            continue;
        }
        if (!fields.contains(name))
            fields << name;
    }
    return fields;
}

QString FilePattern::expand(const QString &pattern, const QHash<QString, QString> &values)
{
    QString result;
    qsizetype from = 0;
    const QStringList known = fieldNames();
    auto it = fieldExpression().globalMatch(pattern);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(1);
        if (!known.contains(name))
            continue;
        result += pattern.mid(from, match.capturedStart() - from);
        const QString value = values.value(name);
        if (!value.isEmpty())
            result += safeFileNamePart(value);
        from = match.capturedEnd();
    }
    result += pattern.mid(from);
    return result;
}

QString safeFileNamePart(const QString &text)
{
    QString safe;
    safe.reserve(text.size());
    for (const QChar c : text) {
        const bool control = c.category() == QChar::Other_Control || c.category() == QChar::Other_Format ||
                             c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
        safe += c == QLatin1Char('/') || c == QLatin1Char('\\') || control ? QLatin1Char('_') : c;
    }
    static const QRegularExpression dots(QStringLiteral("\\.{2,}"));
    safe.replace(dots, QStringLiteral("_"));
    safe = safe.trimmed();
    if (safe.isEmpty() || safe == QLatin1String("."))
        return QStringLiteral("_");
    return safe;
}

} // namespace host
