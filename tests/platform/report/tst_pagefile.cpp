// SPDX-License-Identifier: MIT
#include "core/error.h"
#include "report/pagefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <bit>
#include <cmath>
#include <limits>
#include <set>

using report::Page;
using report::PageItem;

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

// The first difference between two pages, field by field and floats by their bits; empty
// when they are the same.
QString difference(const Page &a, const Page &b)
{
    if (a.items.size() != b.items.size())
        return QStringLiteral("%1 items, not %2").arg(b.items.size()).arg(a.items.size());
    for (size_t i = 0; i < a.items.size(); ++i) {
        const PageItem &x = a.items[i], &y = b.items[i];
        const auto bits = [](float f) { return std::bit_cast<quint32>(f); };
        if (x.kind != y.kind || x.pageField != y.pageField || x.clip != y.clip || x.style != y.style ||
            x.source != y.source || bits(x.x) != bits(y.x) || bits(x.y) != bits(y.y) ||
            bits(x.width) != bits(y.width) || bits(x.height) != bits(y.height) || x.text != y.text)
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

void tst_PageFile::damagedFileIsReported_data()
{
    QTest::addColumn<bool>("truncate"); // else overwritten
    QTest::addColumn<QString>("message");
    QTest::newRow("cut short") << true << "The report's pages could not be kept in the temporary folder";
    QTest::newRow("overwritten")
        << false
        << "A page of the report read back from the temporary folder is damaged. Run the "
           "report again.";
}

void tst_PageFile::damagedFileIsReported()
{
    QFETCH(bool, truncate);
    QFETCH(QString, message);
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
