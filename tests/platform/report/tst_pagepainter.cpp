// SPDX-License-Identifier: MIT
#include "report/fontlookups.h"
#include "report/pagelist.h"
#include "report/pagepainter.h"
#include "report/pdfdevice.h"
#include "report/textmetrics.h"

#include <QBuffer>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QRegularExpression>
#include <QTest>
#include <QTextLayout>

namespace {

constexpr int Resolution = 1200;
constexpr double PixelsPerMm = Resolution / 25.4;

// The content streams of the pages of a PDF that Qt wrote, inflated.
QList<QByteArray> pageContents(const QByteArray &pdf)
{
    QList<QByteArray> pages;
    static const QRegularExpression start(QStringLiteral("/FlateDecode\\n>>\\nstream\\n"));
    for (auto it = start.globalMatch(QString::fromLatin1(pdf)); it.hasNext();) {
        const auto m = it.next();
        const qsizetype from = m.capturedEnd();
        const qsizetype to = pdf.indexOf("\nendstream", from);
        // qUncompress wants the size first; a guess is enough, it grows the buffer as needed.
        const QByteArray content = qUncompress(QByteArray("\0\0\x10\0", 4) + pdf.mid(from, to - from));
        if (content.startsWith("/GSa gs"))
            pages.append(content);
    }
    return pages;
}

// A page list of one page holding `items`, whose style field indexes `styles`.
std::shared_ptr<report::PageList> listOf(const std::vector<report::ItemStyle> &styles,
                                         const std::vector<report::PageItem> &items)
{
    auto pages = std::make_shared<report::PageList>();
    for (const report::ItemStyle &style : styles)
        pages->addStyle(style);
    pages->appendPage().items = items;
    pages->setComplete();
    return pages;
}

// The page as text layout draws it: every text through QPainter::drawText in its box, every
// rule with a drawLine of its own.
QByteArray paintedByLayout(const report::PageList &pages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(Resolution);
    writer.setPageLayout(pages.setup.pageLayout());
    QPainter painter(&writer);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const double dpi = writer.logicalDpiY();
    for (const report::PageItem &item : pages.page(0).items) {
        const report::ItemStyle &style = pages.style(item.style);
        const QRectF r(item.x * PixelsPerMm, item.y * PixelsPerMm, item.width * PixelsPerMm,
                       item.height * PixelsPerMm);
        if (item.kind == report::PageItem::Kind::Line) {
            QPen pen(QColor::fromRgba(style.colour));
            pen.setWidthF(style.lineWidth * 25.4 / 72 * PixelsPerMm);
            pen.setCapStyle(Qt::FlatCap);
            pen.setJoinStyle(Qt::MiterJoin);
            if (painter.pen() != pen)
                painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.bottomRight());
            continue;
        }
        if (painter.font() != report::TextMetrics::font(style, style.fontSize * 25.4 * PixelsPerMm / dpi))
            painter.setFont(report::TextMetrics::font(style, style.fontSize * 25.4 * PixelsPerMm / dpi));
        const QColor colour = QColor::fromRgba(style.colour);
        if (painter.pen().style() == Qt::NoPen || painter.pen().color() != colour)
            painter.setPen(colour);
        const int flags = int(style.alignment) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip;
        if (item.clip) {
            painter.save();
            painter.setClipRect(r, Qt::IntersectClip);
            painter.drawText(r, flags, item.text);
            painter.restore();
        } else {
            painter.drawText(r, flags, item.text);
        }
    }
    painter.restore();
    painter.end();
    return pdf;
}

QByteArray paintedByPagePainter(const report::PageList &pages)
{
    QByteArray pdf;
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    if (!report::PdfDevice::paint(pages, buffer))
        return QByteArray();
    return pdf;
}

report::ItemStyle textStyle(const QString &family, float size, bool bold, bool italic,
                            Qt::Alignment alignment)
{
    report::ItemStyle style;
    style.fontFamily = family;
    style.fontSize = size;
    style.bold = bold;
    style.italic = italic;
    style.alignment = quint16(alignment);
    return style;
}

report::PageItem textItem(quint32 style, float x, float y, float width, const QString &text,
                          bool clip = false)
{
    report::PageItem item;
    item.kind = report::PageItem::Kind::Text;
    item.style = style;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = 3.2f;
    item.text = text;
    item.clip = clip;
    return item;
}

report::PageItem lineItem(quint32 style, float x, float y, float width, float height)
{
    report::PageItem item;
    item.kind = report::PageItem::Kind::Line;
    item.style = style;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    return item;
}

// Every printable Latin-1 character after every other, in one text a character.
QStringList latin1Pairs()
{
    QString printable;
    for (char16_t c = 0x21; c <= 0xff; ++c) {
        if (c < 0x7f || (c >= 0xa1 && c != 0xad))
            printable += QChar(c);
    }
    QStringList texts;
    for (const QChar a : printable) {
        QString text;
        for (const QChar b : printable)
            text += QString(a) + b + QLatin1Char(' ');
        texts << text.trimmed();
    }
    return texts;
}

// The start and end points of every rule stroked, in order, as the content writes them.
QStringList segments(const QByteArray &content)
{
    QStringList found;
    QString from;
    for (const QByteArray &line : content.split('\n')) {
        if (line.endsWith(" m"))
            from = QString::fromLatin1(line.chopped(2));
        else if (line.endsWith(" l"))
            found << from + QStringLiteral(" -> ") + QString::fromLatin1(line.chopped(2));
    }
    return found;
}

// Which way the painter sends text in a report font to the PDF writer.
report::PagePainter::TextPath pathOf(const QString &family, float size, bool bold, bool italic)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(Resolution);
    return report::PagePainter::textPath(
        report::TextMetrics::font(family, size * 25.4 * PixelsPerMm / writer.logicalDpiY(), bold, italic),
        &writer);
}

// Skips the test when `family` is not installed as the test means it: "Liberation Sans" is
// Liberation Sans 2, the version with substitutions.
void skipUnlessInstalled(const QString &family)
{
    if (family == QLatin1String("Arial"))
        return;
    if (!QFontDatabase::hasFamily(family))
        QSKIP(qPrintable(family + QStringLiteral(" is not installed (scripts/install-deps.sh tests)")));
    // Liberation Sans 1 has a GSUB table too, with no feature in it.
    if (family == QLatin1String("Liberation Sans") &&
        report::fontRevision(QRawFont::fromFont(QFont(family))) < 2)
        QSKIP("Liberation Sans 2 is not installed (scripts/install-deps.sh tests: fonts-liberation2)");
}

} // namespace

class tst_PagePainter : public QObject
{
    Q_OBJECT

private slots:
    void textIsWrittenAsTextLayoutWritesIt_data();
    void textIsWrittenAsTextLayoutWritesIt();
    void fontThatJoinsLettersIsLeftToTextLayout();
    void rulesInOnePenStrokeTheSameSegments();
};

void tst_PagePainter::textIsWrittenAsTextLayoutWritesIt_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<float>("size");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("clip");
    // A text the painter must place as glyphs in this font, not through text layout; empty
    // when none must.
    QTest::addColumn<QString>("placed");

    const QStringList figures{QStringLiteral("1.234,56"), QStringLiteral("-17.111,11"),
                              QStringLiteral("0,000"), QStringLiteral("4.444.444,44"), QStringLiteral("1")};
    const QStringList names{QStringLiteral("Equipe de Vendas Regional 1"),
                            QStringLiteral("1 Representações Comerciais 1 Ltda"),
                            QStringLiteral("Página 2 de 7"),
                            QStringLiteral("Usuário:"),
                            QStringLiteral("01/12/2026 08:00:00"),
                            QStringLiteral("(01) Empresa de Demonstração S/A")};
    const QString arial = QStringLiteral("Arial");
    QTest::newRow("figures, 7 pt") << arial << 7.0f << false << false << figures << false << figures[3];
    QTest::newRow("figures, bold 7 pt") << arial << 7.0f << true << false << figures << false << QString();
    QTest::newRow("names and dates, 8 pt") << arial << 8.0f << false << false << names << false << QString();
    QTest::newRow("title, bold 14 pt")
        << arial << 14.0f << true << false
        << QStringList{QStringLiteral("VEN111 - Relatório Análise Comissões Faturamento x Liquidação")}
        << false << QString();
    QTest::newRow("italic 9 pt") << arial << 9.0f << false << true << names << false << QString();
    QTest::newRow("every printable Latin-1 pair")
        << arial << 7.0f << false << false << latin1Pairs() << false << QString();
    // What the painter leaves to text layout comes out as layout writes it, of course.
    QTest::newRow("spaces at the ends")
        << arial << 7.0f << false << false
        << QStringList{QStringLiteral(" 12"), QStringLiteral("12 "), QStringLiteral("\u00a012")} << false
        << QString();
    QTest::newRow("beyond Latin-1") << arial << 7.0f << false << false
                                    << QStringList{QStringLiteral("€ 1.234,56"), QStringLiteral("Ωmega")}
                                    << false << QString();
    // Liberation Sans 2 (fonts-liberation2, which "Arial" resolves to where it is installed)
    // has substitutions and mark positioning, none of which touch these texts.
    const QString liberation = QStringLiteral("Liberation Sans");
    QTest::newRow("Liberation Sans 2, figures, 7 pt")
        << liberation << 7.0f << false << false << figures << false << figures[1];
    QTest::newRow("Liberation Sans 2, names, bold 8 pt")
        << liberation << 8.0f << true << false << names << false << names[1];
    QTest::newRow("Liberation Sans 2, names, italic 9 pt")
        << liberation << 9.0f << false << true << names << false << names[0];
    QTest::newRow("Liberation Sans 2, every printable Latin-1 pair")
        << liberation << 7.0f << false << false << latin1Pairs() << false << QStringLiteral("Página 2 de 7");
    // DejaVu Sans joins "fi" and "fl", dots "i" and "j" by what follows them and has lookups
    // that start at a space: texts with any of these go to text layout, the others are placed
    // as glyphs.
    const QString dejavu = QStringLiteral("DejaVu Sans");
    QTest::newRow("DejaVu Sans, ligatures beside plain text")
        << dejavu << 7.0f << false << false << QStringList{QStringLiteral("fi"),
                                                           QStringLiteral("office 1.234,56"),
                                                           QStringLiteral("Flávia fl"),
                                                           QStringLiteral("1.234,56"),
                                                           QStringLiteral("Página 2 de 7"),
                                                           QStringLiteral("Usuário:"),
                                                           QStringLiteral("CÓDIGO-Ç/ãõ")}
        << false << QStringLiteral("CÓDIGO-Ç/ãõ1.234,56");
    QTest::newRow("DejaVu Sans, every printable Latin-1 pair")
        << dejavu << 7.0f << false << false << latin1Pairs() << false << QStringLiteral("1.234,56");
    QTest::newRow("DejaVu Sans, bold, names and figures")
        << dejavu << 8.0f << true << false << names + figures << false << figures[3];
    QTest::newRow("clipped") << arial << 7.0f << false << false << names << true << QString();
}

void tst_PagePainter::textIsWrittenAsTextLayoutWritesIt()
{
    QFETCH(QString, family);
    QFETCH(float, size);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(QStringList, texts);
    QFETCH(bool, clip);
    QFETCH(QString, placed);
    skipUnlessInstalled(family);

    // Each text in each alignment, in boxes whose edges fall anywhere between printer dots.
    const std::vector<report::ItemStyle> styles{textStyle(family, size, bold, italic, Qt::AlignLeft),
                                                textStyle(family, size, bold, italic, Qt::AlignRight),
                                                textStyle(family, size, bold, italic, Qt::AlignHCenter)};
    std::vector<report::PageItem> items;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        for (quint32 style = 0; style < styles.size(); ++style) {
            const auto n = float(i * 3 + style);
            items.push_back(textItem(style, 1.3f + std::fmod(n * 17.37f, 200.0f),
                                     5.1f + std::fmod(n * 4.13f, 180.0f),
                                     15.6f + std::fmod(n * 0.731f, 40.0f), texts[i], clip));
        }
    }
    const auto pages = listOf(styles, items);

    if (!placed.isEmpty()) {
        const auto path = pathOf(family, size, bold, italic);
        for (const QChar c : placed) {
            QVERIFY2(path.asGlyphs.contains(c), qPrintable(QStringLiteral("%1: \"%2\" goes to layout (%3)")
                                                               .arg(path.font, QString(c), path.refusal)));
        }
    }

    const QList<QByteArray> expected = pageContents(paintedByLayout(*pages));
    const QList<QByteArray> actual = pageContents(paintedByPagePainter(*pages));
    QCOMPARE(expected.size(), 1);
    QCOMPARE(actual.size(), 1);
    QVERIFY(actual[0].contains(" Tj"));
    QCOMPARE(actual[0], expected[0]);
}

void tst_PagePainter::fontThatJoinsLettersIsLeftToTextLayout()
{
    const QString family = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::hasFamily(family))
        QSKIP("DejaVu Sans, a font with ligatures, is not installed (apt-get install fonts-dejavu-core)");
    // Text layout joins "f" and "i" into one glyph in this font: drawing the letters one glyph
    // each, as the painter does for fonts without substitutions, would write another text.
    QTextLayout layout(QStringLiteral("fi"), report::TextMetrics::font(family, 7, false, false));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun &run : layout.glyphRuns())
        glyphs += run.glyphIndexes().size();
    QCOMPARE(glyphs, 1);
    {
        const auto path = pathOf(family, 7, false, false);
        QVERIFY2(path.toLayout.contains(QLatin1Char('f')), qPrintable(path.toLayout));
        QVERIFY2(!path.asGlyphs.contains(QLatin1Char('f')), qPrintable(path.asGlyphs));
        // The letters that join no other are placed as glyphs.
        QVERIFY2(path.asGlyphs.contains(QLatin1Char('o')), qPrintable(path.asGlyphs));
    }

    const auto pages = listOf({textStyle(family, 7, false, false, Qt::AlignLeft)},
                              {textItem(0, 10, 10, 40, QStringLiteral("fi")),
                               textItem(0, 10, 20, 40, QStringLiteral("office 1.234,56"))});
    const QList<QByteArray> expected = pageContents(paintedByLayout(*pages));
    const QList<QByteArray> actual = pageContents(paintedByPagePainter(*pages));
    QCOMPARE(actual.size(), 1);
    QCOMPARE(actual, expected);
}

void tst_PagePainter::rulesInOnePenStrokeTheSameSegments()
{
    report::ItemStyle thin;
    thin.lineWidth = 0.75f;
    report::ItemStyle thick = thin;
    thick.lineWidth = 1.5f;
    report::ItemStyle text = textStyle(QStringLiteral("Arial"), 7, false, false, Qt::AlignRight);
    // Rows of a listing: a rule over the row, a figure, the grid's vertical rules, and a thick
    // rule now and then.
    std::vector<report::PageItem> items;
    for (int row = 0; row < 30; ++row) {
        const float y = 20 + row * 3.704f;
        items.push_back(lineItem(0, 0, y, 284.3f, 0));
        items.push_back(textItem(2, 136.5f, y + 0.4f, 14, QString::number(row * 1234.5, 'f', 2)));
        for (const float x : {0.0f, 134.3f, 151.0f, 169.0f, 187.4f})
            items.push_back(lineItem(0, x, y, 0, 3.704f));
        if (row % 4 == 3)
            items.push_back(lineItem(1, 0, y + 3.704f, 284.3f, 0));
    }
    const auto pages = listOf({thin, thick, text}, items);

    const QList<QByteArray> expected = pageContents(paintedByLayout(*pages));
    const QList<QByteArray> actual = pageContents(paintedByPagePainter(*pages));
    QCOMPARE(actual.size(), 1);
    QCOMPARE(segments(actual[0]), segments(expected[0]));
    QCOMPARE(segments(actual[0]).size(), 30 * 6 + 30 / 4);
    // One stroke for each run of rules in one pen, not one for each rule.
    QCOMPARE(actual[0].count("\nS\n"), 30 + 1 + 30 / 4 * 2);
    QVERIFY(expected[0].count("\nS\n") > actual[0].count("\nS\n"));
}

QTEST_MAIN(tst_PagePainter)
#include "tst_pagepainter.moc"
