// SPDX-License-Identifier: MIT
#include "textmetrics.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>

#include <memory>

namespace report {

namespace {

constexpr int MeasureDpi = 1200;
constexpr double MmPerInch = 25.4;

void substituteArial()
{
    static const bool done = [] {
        // Without fontconfig's aliases "Arial" would fall back to any sans font and the
        // millimetre layout would no longer hold.
        if (!QFontDatabase::hasFamily(QStringLiteral("Arial")))
            QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    Q_UNUSED(done);
}

const QPaintDevice &measureDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32);
        const int dotsPerMeter = qRound(MeasureDpi / MmPerInch * 1000);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

double toMm(qreal dots)
{
    return dots * MmPerInch / MeasureDpi;
}

} // namespace

QFont TextMetrics::font(const QString &family, double pointSize, bool bold, bool italic)
{
    substituteArial();
    QFont f(family);
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    f.setItalic(italic);
    // Widths as the font designs them, not as hinting bends them at some pixel size.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

QFont TextMetrics::font(const ItemStyle &style, double pointSize)
{
    return font(style.fontFamily, pointSize, style.bold, style.italic);
}

const QFontMetricsF &TextMetrics::metrics(const QFont &font)
{
    // Metrics objects are costly to build and fonts repeat endlessly in a report.
    static QHash<QString, std::shared_ptr<QFontMetricsF>> cache;
    const QString key = font.key();
    auto it = cache.constFind(key);
    if (it == cache.constEnd())
        it = cache.insert(key, std::make_shared<QFontMetricsF>(font, &measureDevice()));
    return **it;
}

double TextMetrics::width(const QFontMetricsF &metrics, const QString &text)
{
    return toMm(metrics.horizontalAdvance(text));
}

double TextMetrics::height(const QFontMetricsF &metrics)
{
    return toMm(metrics.height());
}

double TextMetrics::lineSpacing(const QFontMetricsF &metrics)
{
    return toMm(metrics.lineSpacing());
}

double TextMetrics::width(const QFont &font, const QString &text)
{
    return width(metrics(font), text);
}

double TextMetrics::height(const QFont &font)
{
    return height(metrics(font));
}

double TextMetrics::lineSpacing(const QFont &font)
{
    return lineSpacing(metrics(font));
}

} // namespace report
