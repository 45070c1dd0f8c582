// SPDX-License-Identifier: MIT
// The logo decoder: the optional 8-byte header, and survival on any byte string.
#include "logotipo.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>

class tst_Logotipo : public QObject
{
    Q_OBJECT

private slots:
    void header_data();
    void header();
    void truncatedBitmaps();
    void corruptedBitmaps();
    void hugeDimensions();

private:
    static QByteArray bitmap(const QSize &size, QImage::Format format = QImage::Format_RGB32);
    static QByteArray header(quint16 count, quint16 type, quint32 size);
};

QByteArray tst_Logotipo::bitmap(const QSize &size, QImage::Format format)
{
    QImage rgb(size, QImage::Format_RGB32);
    rgb.fill(Qt::red);
    const QImage image = rgb.convertToFormat(format);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

QByteArray tst_Logotipo::header(quint16 count, quint16 type, quint32 size)
{
    QByteArray h(8, '\0');
    auto *p = reinterpret_cast<uchar *>(h.data());
    qToLittleEndian(count, p);
    qToLittleEndian(type, p + 2);
    qToLittleEndian(size, p + 4);
    return h;
}

void tst_Logotipo::header_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("hasHeader");
    QTest::addColumn<QSize>("size"); // invalid: no image

    const QByteArray bmp = bitmap({16, 9});
    const auto n = quint32(bmp.size());
    QTest::newRow("bitmap alone") << bmp << false << QSize(16, 9);
    QTest::newRow("header then bitmap") << header(1, 0x0100, n) + bmp << true << QSize(16, 9);
    QTest::newRow("count 2") << header(2, 0x0100, n) + bmp << false << QSize();
    QTest::newRow("type 0x0001") << header(1, 0x0001, n) + bmp << false << QSize();
    QTest::newRow("size one short") << header(1, 0x0100, n - 1) + bmp << false << QSize();
    QTest::newRow("size one over") << header(1, 0x0100, n + 1) + bmp << false << QSize();
    QTest::newRow("header alone") << header(1, 0x0100, 0) << true << QSize();
    QTest::newRow("seven bytes") << header(1, 0x0100, 0).left(7) << false << QSize();
    QTest::newRow("empty") << QByteArray() << false << QSize();
    QTest::newRow("text") << QByteArray("logotipo da empresa") << false << QSize();
    QTest::newRow("bitmap with 8 bits") << bitmap({5, 3}, QImage::Format_Indexed8) << false << QSize(5, 3);
}

void tst_Logotipo::header()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, hasHeader);
    QFETCH(QSize, size);
    QCOMPARE(temCabecalhoLogotipo(bytes), hasHeader);
    const QImage image = decodificaLogotipo(bytes);
    QCOMPARE(image.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(image.size(), size);
}

void tst_Logotipo::truncatedBitmaps()
{
    // Every prefix of a logo, with and without the header: none may crash, and nothing short
    // of the bitmap's own headers (14 + 40 bytes) is an image.
    const QByteArray bmp = bitmap({7, 5});
    const QByteArray stored = header(1, 0x0100, quint32(bmp.size())) + bmp;
    for (const QByteArray &full : {bmp, stored}) {
        const int headers = full.size() - bmp.size() + 54;
        for (int length = 0; length <= full.size(); ++length) {
            const QImage image = decodificaLogotipo(full.left(length));
            if (length < headers)
                QVERIFY2(image.isNull(), qPrintable(QString::number(length)));
        }
    }
    QCOMPARE(decodificaLogotipo(stored).size(), QSize(7, 5));
}

void tst_Logotipo::corruptedBitmaps()
{
    // Deterministic corruption of the headers and the pixels; the decoder must come back with
    // an image or without one, and an image it gives must be one it could allocate.
    const QList<QByteArray> seeds = {bitmap({9, 4}), bitmap({3, 3}, QImage::Format_Indexed8),
                                     bitmap({2, 2}, QImage::Format_Mono)};
    // The image reader complains about every broken file; thousands of lines say nothing here.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    QRandomGenerator random(20261215);
    int images = 0;
    for (const QByteArray &seed : seeds) {
        for (int round = 0; round < 3000; ++round) {
            QByteArray bytes = seed;
            const int flips = 1 + int(random.bounded(6));
            for (int f = 0; f < flips; ++f) {
                // Mostly within the headers, where the sizes and offsets are.
                const int at =
                    int(random.bounded(round % 2 ? bytes.size() : qMin<qsizetype>(bytes.size(), 60)));
                bytes[at] = char(random.bounded(256));
            }
            if (round % 3 == 0)
                bytes.truncate(int(random.bounded(bytes.size() + 1)));
            const QImage image =
                decodificaLogotipo(round % 5 == 0 ? header(1, 0x0100, quint32(bytes.size())) + bytes : bytes);
            if (!image.isNull()) {
                ++images;
                QVERIFY(image.width() > 0 && image.height() > 0);
            }
        }
    }
    QVERIFY(images > 0); // the corruption left some bitmaps readable, so both paths ran
}

void tst_Logotipo::hugeDimensions()
{
    // A header claiming 60000 x 60000 pixels must not make the decoder allocate them.
    QByteArray bytes = bitmap({4, 4});
    auto *p = reinterpret_cast<uchar *>(bytes.data());
    qToLittleEndian<qint32>(60000, p + 18);
    qToLittleEndian<qint32>(60000, p + 22);
    QVERIFY(decodificaLogotipo(bytes).isNull());
}

QTEST_MAIN(tst_Logotipo)
#include "tst_logotipo.moc"
