// SPDX-License-Identifier: MIT
#include "textmetrics.h"

#include "report/fontlookups.h"

#include <QFontDatabase>
#include <QHash>
#include <QImage>
#include <QRawFont>

#include <array>
#include <cmath>
#include <memory>
#include <unordered_set>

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

qreal toDots(double mm)
{
    return mm * MeasureDpi / MmPerInch;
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

namespace {

// Most texts of a listing are figures, dates, codes and names. Their characters never kern
// (kerning is off) nor join, so their width is the sum of the characters' advances, which is
// what shaping the whole text gives, to the last fraction of a dot, and many times cheaper.
// Figures are always added up; the other printable Latin-1 characters where the font's
// substitutions and positionings leave their glyphs alone (a ligature's "f" is shaped).
constexpr char16_t FigureCharacters[] = u"0123456789.,-/: ";

struct Measure
{
    explicit Measure(const QFont &font) : metrics(font, &measureDevice())
    {
        advances.fill(-1);
        for (const char16_t *c = FigureCharacters; *c; ++c)
            advances[*c] = metrics.horizontalAdvance(QChar(*c));
        addPlainCharacters(font);
    }

    void addPlainCharacters(const QFont &font)
    {
        const QRawFont raw = QRawFont::fromFont(QFont(font, &measureDevice()));
        std::unordered_set<quint32> actedOn;
        QString refusal;
        if (!raw.isValid() || !glyphsLayoutActsOn(raw, actedOn, refusal))
            return;
        QString plain;
        for (char16_t c = 0; c < Latin1Count; ++c) {
            if (isPlainCharacter(c) && advances[c] < 0)
                plain += QChar(c);
        }
        const QList<quint32> glyphs = raw.glyphIndexesForString(plain);
        if (glyphs.size() != plain.size())
            return;
        std::array<qreal, Latin1Count> more = advances;
        QString added;
        qreal sum = 0;
        for (qsizetype i = 0; i < plain.size(); ++i) {
            // A character the font lacks comes from another font: shaping finds which.
            if (glyphs[i] == 0 || actedOn.count(glyphs[i]))
                continue;
            const char16_t c = plain[i].unicode();
            more[c] = metrics.horizontalAdvance(QChar(c));
            sum += more[c];
            added += QChar(c);
        }
        // Shaped together, they measure what their advances add up to; else only figures
        // are added up.
        if (!added.isEmpty() && std::abs(metrics.horizontalAdvance(added) - sum) < 1e-6)
            advances = more;
    }

    // -1 when `text` holds a character that must be shaped.
    qreal plainWidth(const QString &text) const
    {
        qreal sum = 0;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u >= Latin1Count || advances[u] < 0)
                return -1;
            sum += advances[u];
        }
        return sum;
    }

    QFontMetricsF metrics;
    std::array<qreal, Latin1Count> advances;
};

// Metrics objects are costly to build and fonts repeat endlessly in a report: one per font,
// for the process's life, also found by the address of its metrics.
struct MeasureCache
{
    QHash<QString, std::shared_ptr<Measure>> byFont;
    QHash<const QFontMetricsF *, const Measure *> byMetrics;
};

MeasureCache &measures()
{
    static MeasureCache cache;
    return cache;
}

} // namespace

const QFontMetricsF &TextMetrics::metrics(const QFont &font)
{
    MeasureCache &cache = measures();
    const QString key = font.key();
    auto it = cache.byFont.constFind(key);
    if (it == cache.byFont.constEnd()) {
        it = cache.byFont.insert(key, std::make_shared<Measure>(font));
        cache.byMetrics.insert(&(*it)->metrics, it->get());
    }
    return (*it)->metrics;
}

double TextMetrics::width(const QFontMetricsF &metrics, const QString &text)
{
    const Measure *measure = measures().byMetrics.value(&metrics);
    const qreal plain = measure ? measure->plainWidth(text) : -1;
    return toMm(plain >= 0 ? plain : metrics.horizontalAdvance(text));
}

double TextMetrics::height(const QFontMetricsF &metrics)
{
    return toMm(metrics.height());
}

double TextMetrics::ascent(const QFontMetricsF &metrics)
{
    return toMm(metrics.ascent());
}

double TextMetrics::lineSpacing(const QFontMetricsF &metrics)
{
    return toMm(metrics.lineSpacing());
}

QString TextMetrics::elided(const QFontMetricsF &metrics, const QString &text, double room)
{
    if (width(metrics, text) <= room)
        return text;
    return metrics.elidedText(text, Qt::ElideRight, toDots(room));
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
