// SPDX-License-Identifier: MIT
#include "core/error.h"
#include "report/pagefile.h"
#include "report/wording.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <set>

using report::Page;
using report::PageItem;
using report::PageLink;

namespace {

using Pages = std::vector<Page>;

PageItem item(PageItem::Kind kind, quint32 style, float x, float y, float width, float height,
              const QString &text = QString())
{
    PageItem i;
    i.kind = kind;
    i.style = style;
    i.source = style + 100;
    i.x = x;
    i.y = y;
    i.width = width;
    i.height = height;
    i.text = text;
    return i;
}

// Pages of a listing: a header of captions, then rows of figures between the rules of a grid.
Pages listing(int pages, int rowsPerPage)
{
    Pages result(static_cast<size_t>(pages));
    int row = 0;
    for (Page &page : result) {
        page.items.push_back(
            item(PageItem::Kind::Text, 0, 40, 2, 200, 5, QStringLiteral("VEN111 - Relatório")));
        page.items.push_back(item(PageItem::Kind::Text, 1, 0, 17, 27, 3, QStringLiteral("Empresa:")));
        page.items.push_back(item(PageItem::Kind::Line, 2, 0, 38, 284.3f, 0));
        for (int r = 0; r < rowsPerPage; ++r, ++row) {
            const float y = 47.361f + float(r) * 3.704f;
            for (int column = 0; column < 9; ++column)
                page.items.push_back(item(PageItem::Kind::Text, 3, 136.5f + float(column) * 16.1f, y + 0.4f,
                                          14, 3, QString::number(row * 7919.37 + column, 'f', 2)));
            for (int rule = 0; rule < 11; ++rule)
                page.items.push_back(item(PageItem::Kind::Line, 2, float(rule) * 25.3f, y, 0, 3.704f));
        }
    }
    return result;
}

PageLink link(quint32 id, const QString &band, const QStringList &fields, const QVariantList &values)
{
    return PageLink{id, band, fields, values};
}

// The listing again, each row printed for its team, agent, rate and price table as a detail
// line of report VEN111 is, the agent changing every fifth row and the team every twentieth.
Pages linkedListing(int pages, int rowsPerPage)
{
    Pages result = listing(pages, rowsPerPage);
    quint32 id = 0;
    int row = 0;
    const QStringList fields = {QStringLiteral("ID_EQUIPE_VENDA"), QStringLiteral("AGENTE"),
                                QStringLiteral("CODIGO_REPRESENTANTE"), QStringLiteral("ALIQUOTA_COMISSAO"),
                                QStringLiteral("NUMERO_TABELA")};
    for (Page &page : result) {
        // The three header items print for nothing; then twenty items a row.
        for (size_t i = 3; i < page.items.size(); ++i) {
            if ((i - 3) % 20 == 0) {
                const int agent = 200 + row / 5;
                page.links.push_back(
                    link(++id, QStringLiteral("detail"), fields,
                         {QString::number(row / 20), QStringLiteral("%1 Agente %1").arg(agent), double(agent),
                          2.5 + row % 3, double(row % 4)}));
                ++row;
            }
            page.items[i].link = id;
        }
    }
    return result;
}

// The first difference between two pages, field by field and floats by their bits; empty
// when they are the same.
QString difference(const Page &a, const Page &b)
{
    if (a.links.size() != b.links.size())
        return QStringLiteral("%1 links, not %2").arg(b.links.size()).arg(a.links.size());
    for (size_t i = 0; i < a.links.size(); ++i) {
        const PageLink &x = a.links[i], &y = b.links[i];
        if (x.id != y.id || x.band != y.band || x.fields != y.fields || x.values.size() != y.values.size())
            return QStringLiteral("link %1 differs").arg(x.id);
        for (qsizetype v = 0; v < x.values.size(); ++v) {
            const QVariant &p = x.values[v], &q = y.values[v];
            // Numbers come back as they went: doubles bit for bit, integers as integers.
            const bool same =
                p.isNull() ? q.isNull()
                : p.metaType().id() == QMetaType::Double
                    ? q.metaType().id() == QMetaType::Double &&
                          std::bit_cast<quint64>(p.toDouble()) == std::bit_cast<quint64>(q.toDouble())
                    : !q.isNull() && p == q;
            if (!same)
                return QStringLiteral("value %1 of link %2: %3 read back as %4")
                    .arg(v)
                    .arg(x.id)
                    .arg(p.toString(), q.toString());
        }
    }
    if (a.items.size() != b.items.size())
        return QStringLiteral("%1 items, not %2").arg(b.items.size()).arg(a.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        const PageItem &x = a.items[i], &y = b.items[i];
        const auto bits = [](float f) { return std::bit_cast<quint32>(f); };
        if (x.kind != y.kind || x.pageField != y.pageField || x.clip != y.clip || x.style != y.style ||
            x.source != y.source || bits(x.x) != bits(y.x) || bits(x.y) != bits(y.y) ||
            bits(x.width) != bits(y.width) || bits(x.height) != bits(y.height) || x.text != y.text ||
            x.link != y.link)
            return QStringLiteral("item %1 (\"%2\") differs").arg(i).arg(x.text);
    }
    return QString();
}

// The page file this process holds open in `folder`, by its descriptor: the platform may
// keep a temporary file without a name. Empty when there is none, or no /proc to look in.
QString pageFileIn(const QString &folder)
{
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &fd : descriptors.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot)) {
        const QString target = QFile::symLinkTarget(descriptors.filePath(fd));
        if (target.startsWith(folder + QLatin1Char('/')))
            return descriptors.filePath(fd);
    }
    return QString();
}

} // namespace

class tst_PageFile : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pagesReadBackExactly_data();
    void pagesReadBackExactly();
    void pagesReadBetweenWrites();
    void listingTakesItsTextsAndAFewBytesAnItem();
    void linksAddLessThanATenthToAListing();
    void damagedFileIsReported_data();
    void damagedFileIsReported();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_tmpdir;
};

void tst_PageFile::init()
{
    // Each test's page file in a folder of its own, to be found and spoilt.
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    m_tmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_folder->path().toLocal8Bit());
}

void tst_PageFile::cleanup()
{
    m_tmpdir.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", m_tmpdir);
    m_folder.reset();
}

void tst_PageFile::pagesReadBackExactly_data()
{
    QTest::addColumn<Pages>("pages");

    QTest::newRow("a listing") << listing(3, 30);
    QTest::newRow("an empty page") << Pages{Page(), listing(1, 1)[0], Page()};

    Page every;
    every.items = {item(PageItem::Kind::Text, 0, 1, 2, 3, 4, QStringLiteral("texto")),
                   item(PageItem::Kind::Line, 1, 1, 2, 3, 0), item(PageItem::Kind::Rect, 2, 5, 6, 7, 8),
                   item(PageItem::Kind::Image, 3, 9, 10, 11, 12)};
    QTest::newRow("items of every kind") << Pages{every};

    Page texts;
    for (const QString &t : {QStringLiteral("€ 1.234,56"), QStringLiteral("Ωmega"),
                             QStringLiteral("😀 fora do BMP"), QStringLiteral("Relatório"),
                             QStringLiteral("\u00ff\u0100"), QString(), QStringLiteral("Relatório")})
        texts.items.push_back(item(PageItem::Kind::Text, 0, 10, 10, 50, 4, t));
    QTest::newRow("texts of every kind, and one as its shape's first") << Pages{texts};

    Page fields;
    PageItem pageNumber = item(PageItem::Kind::Text, 0, 240, 200, 44, 3);
    pageNumber.pageField = 4;
    PageItem clipped = item(PageItem::Kind::Text, 0, 0, 0, 2, 3, QStringLiteral("Representações"));
    clipped.clip = true;
    fields.items = {pageNumber, clipped};
    QTest::newRow("page fields and clipped text") << Pages{fields};

    Page floats;
    for (const float f : {-0.0f, 1e-40f, std::numeric_limits<float>::quiet_NaN(),
                          std::numeric_limits<float>::infinity(), -3e38f, 0.1f})
        floats.items.push_back(item(PageItem::Kind::Line, 0, f, f, f, f));
    QTest::newRow("floats of every kind") << Pages{floats};

    // Beyond the shapes kept in memory, items are written out in full.
    Page many;
    for (int i = 0; i < 6000; ++i)
        many.items.push_back(item(PageItem::Kind::Text, 0, float(i) / 7, 1, 10, 3, QString::number(i)));
    QTest::newRow("more shapes than the table keeps") << Pages{many, many};

    QTest::newRow("a listing with a link a row") << linkedListing(3, 30);

    // Values of every kind, some equal to the link before's (of the same names) and some not;
    // items that print for nothing between linked ones; a link of other names in between.
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    Page linked;
    linked.links = {
        link(7, QStringLiteral("detail"), names, {QVariant(), 2.2, QStringLiteral("Relatório")}),
        link(8, QStringLiteral("groupFooter[AGENTE]"), {QStringLiteral("A")}, {qlonglong(-5)}),
        link(9, QStringLiteral("detail"), names, {QVariant(), 0.1 + 0.2, QStringLiteral("Ω 😀")}),
        link(12, QStringLiteral("detail"), names,
             {QDateTime(QDate(2026, 11, 5), QTime(13, 4, 5, 6)), -0.0, QVariant(true)}),
        link(13, QStringLiteral("detail"), names, {QDate(2026, 12, 31), 1e300, QVariant(false)}),
        link(14, QStringLiteral("summary"), {}, {}),
        link(15, QStringLiteral("detail"), names, {QVariant(), 123456789012.125, qlonglong(1) << 50}),
        // Integers of every width and sign come back as numbers, never as their text.
        link(16, QStringLiteral("detail"), names,
             {QVariant::fromValue<ushort>(60000), QVariant::fromValue(5000000000UL),
              QVariant::fromValue<short>(-3)}),
        link(17, QStringLiteral("detail"), names,
             {QVariant::fromValue<uchar>(200), QVariant::fromValue(-5000000000L),
              QVariant(qulonglong(1) << 40)}),
    };
    for (const quint32 id : {7u, 7u, 0u, 8u, 9u, 9u, 12u, 0u, 13u, 14u, 15u, 15u, 16u, 17u}) {
        linked.items.push_back(item(PageItem::Kind::Text, 0, 10, 10, 50, 4, QString::number(id)));
        linked.items.back().link = id;
    }
    // A text value that an item of the page prints is written as a reference to it.
    linked.items.push_back(item(PageItem::Kind::Text, 1, 20, 30, 40, 4, QStringLiteral("Ω 😀")));
    linked.items.push_back(item(PageItem::Kind::Text, 1, 20, 34, 40, 4, QStringLiteral("Relatório")));
    linked.items.back().link = 15;
    QTest::newRow("links of every kind") << Pages{linked, linkedListing(1, 3)[0]};
}

void tst_PageFile::pagesReadBackExactly()
{
    QFETCH(Pages, pages);
    report::PageFile file;
    for (const Page &page : pages)
        file.append(page);
    QCOMPARE(file.pageCount(), int(pages.size()));
    for (size_t i = 0; i < pages.size(); ++i)
        QCOMPARE(difference(pages[i], file.read(int(i))), QString());
}

void tst_PageFile::pagesReadBetweenWrites()
{
    const Pages pages = listing(6, 10);
    report::PageFile file;
    for (size_t i = 0; i < pages.size(); ++i) {
        file.append(pages[i]);
        // A viewer reads the first pages while the rest are still written.
        QCOMPARE(difference(pages[0], file.read(0)), QString());
        QCOMPARE(difference(pages[i], file.read(int(i))), QString());
    }
    for (size_t i = 0; i < pages.size(); ++i)
        QCOMPARE(difference(pages[i], file.read(int(i))), QString());
}

void tst_PageFile::listingTakesItsTextsAndAFewBytesAnItem()
{
    // An item whose shape came before costs its text a byte a character and at most four
    // bytes more; a height new to its page five bytes once.
    const Pages pages = listing(10, 30);
    report::PageFile file;
    qint64 bound = 0;
    for (const Page &page : pages) {
        file.append(page);
        std::set<float> heights;
        bound += 5;
        for (const PageItem &i : page.items) {
            bound += i.text.size() + 4;
            if (heights.insert(i.y).second)
                bound += 5;
        }
    }
    QVERIFY2(file.size() <= bound,
             qPrintable(QStringLiteral("%1 bytes for at most %2").arg(file.size()).arg(bound)));
}

void tst_PageFile::linksAddLessThanATenthToAListing()
{
    const Pages plain = listing(20, 40);
    const Pages linked = linkedListing(20, 40);
    report::PageFile withoutLinks;
    report::PageFile withLinks;
    for (size_t i = 0; i < plain.size(); ++i) {
        withoutLinks.append(plain[i]);
        withLinks.append(linked[i]);
    }
    QVERIFY2(withLinks.size() <= withoutLinks.size() * 11 / 10,
             qPrintable(QStringLiteral("%1 bytes with links, %2 without")
                            .arg(withLinks.size())
                            .arg(withoutLinks.size())));
    QVERIFY(withLinks.size() > withoutLinks.size());
}

void tst_PageFile::damagedFileIsReported_data()
{
    QTest::addColumn<bool>("truncate"); // else overwritten
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("message");
    QTest::newRow("cut short") << true << int(report::Wording::Language::Portuguese)
                               << "Não foi possível guardar as páginas do relatório na pasta temporária";
    QTest::newRow("cut short, in Spanish")
        << true << int(report::Wording::Language::Spanish)
        << "No fue posible guardar las páginas del informe en la carpeta temporal";
    QTest::newRow("cut short, in English") << true << int(report::Wording::Language::English)
                                           << "The report's pages could not be kept in the temporary folder";
    QTest::newRow("overwritten")
        << false << int(report::Wording::Language::Portuguese)
        << "Uma página do relatório lida de volta da pasta temporária está danificada. "
           "Emita o relatório novamente.";
    QTest::newRow("overwritten, in Spanish") << false << int(report::Wording::Language::Spanish)
                                             << "Una página del informe leída de vuelta de la carpeta "
                                                "temporal está dañada. Emita el informe de nuevo.";
    QTest::newRow("overwritten, in English")
        << false << int(report::Wording::Language::English)
        << "A page of the report read back from the temporary folder is damaged. Run the "
           "report again.";
}

void tst_PageFile::damagedFileIsReported()
{
    QFETCH(bool, truncate);
    QFETCH(int, language);
    QFETCH(QString, message);
    report::Wording::setLanguage(report::Wording::Language(language));
    const auto portuguese =
        qScopeGuard([] { report::Wording::setLanguage(report::Wording::Language::Portuguese); });
    // Three pages, each larger than the file's buffers; reading the first one sends out what
    // is still buffered for writing, so that the last page is read from the spoilt file.
    report::PageFile file;
    for (const Page &page : listing(3, 200))
        file.append(page);
    QVERIFY(file.size() > 3 * 16384);
    file.read(0);
    const QString name = pageFileIn(m_folder->path());
    if (name.isEmpty())
        QSKIP("The page file cannot be found through /proc/self/fd on this system");
    QFile spoilt(name);
    QVERIFY(spoilt.open(QIODevice::ReadWrite));
    if (truncate)
        QVERIFY(spoilt.resize(file.size() - 10));
    else
        QVERIFY(spoilt.write(QByteArray(int(file.size()), '\xff')) == file.size());
    spoilt.close();

    QString error;
    try {
        file.read(2);
    } catch (const core::Error &e) {
        error = e.message();
    }
    QVERIFY2(error.startsWith(message), qPrintable(error));
}

QTEST_GUILESS_MAIN(tst_PageFile)
#include "tst_pagefile.moc"
