// SPDX-License-Identifier: MIT
#pragma once

#include "report/itemstyle.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

namespace report {

// Text measured in millimetres at a fixed resolution, so that a report lays out the same
// on every machine and for every device. Needs a QGuiApplication (fonts).
class TextMetrics
{
public:
    // The font of a text style at `pointSize`. "Arial" is looked for as installed and
    // otherwise taken as Liberation Sans, which has the same widths.
    static QFont font(const ItemStyle &style, double pointSize);
    static QFont font(const QString &family, double pointSize, bool bold, bool italic);

    static double width(const QFont &font, const QString &text);
    // Ascent plus descent: the height of a one-line box.
    static double height(const QFont &font);
    // Distance from one line of a paragraph to the next.
    static double lineSpacing(const QFont &font);

    // For code that measures much text in one font: the font's metrics, which live as long
    // as the process, and measures taken with them.
    static const QFontMetricsF &metrics(const QFont &font);
    static double width(const QFontMetricsF &metrics, const QString &text);
    static double height(const QFontMetricsF &metrics);
    static double ascent(const QFontMetricsF &metrics);
    static double lineSpacing(const QFontMetricsF &metrics);
    // `text` shortened to end in an ellipsis within `room` millimetres; unchanged when it fits.
    static QString elided(const QFontMetricsF &metrics, const QString &text, double room);
};

} // namespace report
