// SPDX-License-Identifier: MIT
#include "memo.h"

#include "report/bandlayout.h"
#include "report/layoutcontext.h"
#include "report/pipeline.h"
#include "report/textmetrics.h"

#include <QRegularExpression>

namespace report {

namespace {

constexpr double Tolerance = 1e-6;

// The longest start of `text` that fits, at least one character so that wrapping moves on.
qsizetype fittingLength(const QFontMetricsF &font, const QString &text, double width)
{
    qsizetype n = 1;
    while (n < text.size() && TextMetrics::width(font, text.left(n + 1)) <= width + Tolerance)
        ++n;
    return n;
}

} // namespace

Memo::Memo()
{
    setAutoSize(false);
}

void Memo::prepare(LayoutContext &context)
{
    TextComponent::prepare(context);
    m_field = context.pipeline && !m_fieldName.isEmpty() ? context.pipeline->fieldIndex(m_fieldName) : -1;
}

QString Memo::text(LayoutContext &context)
{
    if (m_fieldName.isEmpty())
        return m_text;
    if (m_field < 0 || !context.pipeline || context.pipeline->eof())
        return QString();
    return context.pipeline->text(m_field);
}

QStringList Memo::wrap(const QString &text, double width) const
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    const QFontMetricsF &font = fontMetrics();
    QStringList paragraphs = text.split(lineBreak);
    // A closing line break ends the last line; it does not start an empty one.
    if (paragraphs.size() > 1 && paragraphs.last().isEmpty())
        paragraphs.removeLast();

    QStringList lines;
    for (const QString &paragraph : std::as_const(paragraphs)) {
        if (paragraph.isEmpty()) {
            if (m_keepEmptyLines)
                lines.append(QString());
            continue;
        }
        if (!m_wordWrap) {
            lines.append(paragraph);
            continue;
        }
        QString line;
        const QStringList words = paragraph.split(QLatin1Char(' '));
        for (const QString &word : words) {
            const QString candidate = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (TextMetrics::width(font, candidate) <= width + Tolerance) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines.append(line);
            line = word;
            while (line.size() > 1 && TextMetrics::width(font, line) > width + Tolerance) {
                const qsizetype n = fittingLength(font, line, width);
                lines.append(line.left(n));
                line = line.mid(n);
            }
        }
        lines.append(line);
    }
    return lines;
}

double Memo::layout(LayoutContext &context, BandLayout &out, double top)
{
    const QStringList lines = wrap(text(context), width());
    const QFontMetricsF &font = fontMetrics();
    const double lineHeight = TextMetrics::height(font);
    const double spacing = TextMetrics::lineSpacing(font);
    const double box = boxHeight();
    const bool grows = m_stretch && context.bandStretches;

    double used = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const double y = double(i) * spacing;
        // A memo that may not grow keeps the lines that fit its box (at least the first).
        if (!grows && i > 0 && y + lineHeight > box + Tolerance)
            break;
        addText(context, out, top + y, lineHeight, lines.at(i));
        used = y + spacing;
    }
    return grows ? std::max(box, used) : box;
}

} // namespace report
