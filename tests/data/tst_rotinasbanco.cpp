// SPDX-License-Identifier: MIT
// The database routines every form uses, on the session the module adopts from the host.
#include "U_Datamodule_Library.h"
#include "U_Rotinas_Banco.h"
#include "erpfixture.h"

#include "core/error.h"
#include "db/database.h"
#include "db/databaseerror.h"

#include <QBuffer>
#include <QImage>
#include <QScopeGuard>
#include <QTest>
#include <QtEndian>

#include <memory>

// Checks the database routines, which take no connection and find theirs through the Data_Base
// alias of a data module that adopted one fixture session. The tests write and read on that same
// session through `run`, so they see what the routines did and the routines see what they
// prepared. Shared state is the session's company, set back to 1 by init, and the rows of
// clausula_in and kavra_session, which the tests clear themselves. To cut the routines off from
// the server, a test renames the alias and a scope guard names it back.
class tst_RotinasBanco : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void nomeEmpresa_data();
    void nomeEmpresa();
    void nomeEmpresaWithoutServer_data();
    void nomeEmpresaWithoutServer();
    void empresaAtual();
    void dataHoraServidorHasTimeOfDay();
    void limpaClausulaIn();
    void gravaClausulaIn_data();
    void gravaClausulaIn();
    void gravaClausulaInDateWithTime();
    void gravaClausulaInRefuses_data();
    void gravaClausulaInRefuses();
    void leParametrosSessao_data();
    void leParametrosSessao();
    void logotipoEmpresa_data();
    void logotipoEmpresa();
    void logotipoEmpresaWithoutServer();
    void logotipoDaEmpresaInformada_data();
    void logotipoDaEmpresaInformada();
    void serverErrorsPropagate();

private:
    void setCompany(int company);
    QString run(const QString &sql, const db::ParamValues &params = {});

    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    // Declared after m_erp and so destroyed before it: the module that adopted the handle goes
    // before the fixture that registered the session.
    std::unique_ptr<TDataModule_Library> m_data;
};

namespace {

// Gives a whole BMP file, its own headers included, which is the form a logo has in the table when
// nothing precedes it.
QByteArray bitmapBytes(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Puts the 8-byte logo header in front: 1 and 0x0100 as 16-bit values, then the bitmap's length as
// 32 bits, little-endian. A bitmap of 1000 bytes gets 01 00 00 01 E8 03 00 00.
QByteArray withHeader(const QByteArray &bitmap)
{
    QByteArray header(8, '\0');
    auto *p = reinterpret_cast<uchar *>(header.data());
    qToLittleEndian<quint16>(1, p);
    qToLittleEndian<quint16>(0x0100, p + 2);
    qToLittleEndian<quint32>(quint32(bitmap.size()), p + 4);
    return header + bitmap;
}

} // namespace

void tst_RotinasBanco::initTestCase()
{
    // Company 6 has no name, for the null case, and 99, used further down, is deliberately not
    // inserted. Company 1 gets no logo, so the company init selects gives a null image.
    m_erp.admin(
        {"insert into kavra_fis.empresa (codigo_empresa, razao_social) values (1, 'Matriz Ltda')",
         "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (2, 'Indústria ação ltda')",
         "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (3, 'Sem cabeçalho')",
         "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (4, 'Logo estragado')",
         "insert into kavra_fis.empresa (codigo_empresa, razao_social) values (5, 'Logo PNG')",
         "insert into kavra_fis.empresa (codigo_empresa) values (6)"});
    m_handle = m_erp.openSession();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG");
    // One logo for each way the decoder can go: with the header, without it, bytes that merely
    // begin with the BMP signature "BM", and a valid image in another format.
    const QList<QPair<int, QByteArray>> logos = {{2, withHeader(bitmapBytes({30, 20}))},
                                                 {3, bitmapBytes({12, 10})},
                                                 {4, QByteArray("BM not really a bitmap")},
                                                 {5, png}};
    // Done on the session and not with admin(), which takes plain statement texts and could not
    // carry the image bytes as a parameter.
    for (const auto &[company, logo] : logos)
        m_erp.connection(m_handle).execute(
            "update kavra_fis.empresa set logotipo = :logo where codigo_empresa = :c",
            {{"LOGO", logo}, {"C", company}});
    m_data = std::make_unique<TDataModule_Library>();
    m_data->Database1->setHandle(m_handle);
}

// Qt Test calls this before each data row too, so a company chosen by one row or test doesn't
// reach the next.
void tst_RotinasBanco::init()
{
    setCompany(1);
}

void tst_RotinasBanco::setCompany(int company)
{
    run("BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(:c); END;", {{"C", company}});
}

// Runs on the session the module adopted, so rows the routines have just written are visible here.
// Statements that only change data are called for their effect and the text is ignored.
QString tst_RotinasBanco::run(const QString &sql, const db::ParamValues &params)
{
    return ErpFixture::rows(m_erp.connection(m_handle), sql, params);
}

void tst_RotinasBanco::nomeEmpresa_data()
{
    QTest::addColumn<double>("code");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << 1.0 << "MATRIZ LTDA";
    // Only the unaccented letters are raised: "ação" becomes "AçãO", not "AÇÃO".
    QTest::newRow("accented letters stay") << 2.0 << "INDúSTRIA AçãO LTDA";
    // A code without a row and a row without a name both give an empty text, not an error.
    QTest::newRow("no such company") << 99.0 << "";
    QTest::newRow("company without a name") << 6.0 << "";
}

void tst_RotinasBanco::nomeEmpresa()
{
    QFETCH(double, code);
    QFETCH(QString, name);
    QCOMPARE(NomeEmpresa(code), name);
}

// Codes below or equal to zero stand for all companies and are answered "<Todas>"; -0.5 covers a
// value between the whole numbers.
void tst_RotinasBanco::nomeEmpresaWithoutServer_data()
{
    QTest::addColumn<double>("code");
    QTest::newRow("zero") << 0.0;
    QTest::newRow("negative") << -5.0;
    QTest::newRow("fraction below zero") << -0.5;
}

void tst_RotinasBanco::nomeEmpresaWithoutServer()
{
    QFETCH(double, code);
    // With the alias gone any statement would fail: the answer must come without one.
    m_data->Database1->setDatabaseName("Fora");
    // A failing QCOMPARE returns at once, so the alias is put back by a guard; the other tests
    // share this module.
    const auto restore = qScopeGuard([this] { m_data->Database1->setDatabaseName("Data_Base"); });
    QCOMPARE(NomeEmpresa(code), "<Todas>");
}

void tst_RotinasBanco::empresaAtual()
{
    setCompany(4);
    const QVariant company = EmpresaAtual();
    // The variant must hold an int: a number delivered as text or double would still pass the
    // value check below.
    QCOMPARE(company.typeId(), int(QMetaType::Int));
    QCOMPARE(company.toInt(), 4);
}

void tst_RotinasBanco::dataHoraServidorHasTimeOfDay()
{
    // The second of margin on either side allows for a server time cut to whole seconds: called at
    // 10:00:00.700, it may answer 10:00:00, still after the lower bound 09:59:59.700.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const QDateTime server = DataHoraServidor();
    const QDateTime after = QDateTime::currentDateTime().addMSecs(1000);
    // A date without its time would read as midnight, outside the bracket.
    QVERIFY2(server >= before && server <= after, qPrintable(server.toString(Qt::ISODate)));
}

void tst_RotinasBanco::limpaClausulaIn()
{
    run("insert into kavra.clausula_in (chave, caracter) values (10, 'A')");
    run("insert into kavra.clausula_in (chave, caracter) values (10, 'B')");
    run("insert into kavra.clausula_in (chave, caracter) values (11, 'C')");
    LimpaClausulaIn(10);
    QCOMPARE(run("select chave, caracter from kavra.clausula_in order by chave"), "11|C");
    // Later tests count the rows of the whole table, so the row of key 11 must not stay.
    LimpaClausulaIn(11);
}

void tst_RotinasBanco::gravaClausulaIn_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("row"); // NUMERO|DATA|CARACTER
    // The variant's type picks the column, not what the value looks like: the text "123" goes to
    // CARACTER, the int 123 in the next row to NUMERO.
    QTest::newRow("text 123") << QVariant(QString("123")) << "NULL|NULL|123";
    QTest::newRow("int 123") << QVariant(123) << "123|NULL|NULL";
    QTest::newRow("short") << QVariant::fromValue<short>(-7) << "-7|NULL|NULL";
    QTest::newRow("unsigned byte") << QVariant::fromValue<uchar>(200) << "200|NULL|NULL";
    QTest::newRow("double") << QVariant(1.5) << "1.5|NULL|NULL";
    QTest::newRow("single") << QVariant::fromValue<float>(0.25f) << "0.25|NULL|NULL";
    QTest::newRow("date") << QVariant(QDate(2026, 12, 15)) << "NULL|2026-12-15 00:00:00|NULL";
    // At midnight a date-time is stored like the bare date; with 10:30:05 it is refused, as
    // gravaClausulaInDateWithTime shows.
    QTest::newRow("date-time at midnight")
        << QVariant(QDateTime(QDate(2026, 12, 15), QTime(0, 0))) << "NULL|2026-12-15 00:00:00|NULL";
    QTest::newRow("byte string") << QVariant(QByteArray("ação")) << "NULL|NULL|ação";
    // The row is still written, with its three value columns null, because the server keeps an
    // empty text as null.
    QTest::newRow("empty text is null") << QVariant(QString("")) << "NULL|NULL|NULL";
}

void tst_RotinasBanco::gravaClausulaIn()
{
    QFETCH(QVariant, value);
    QFETCH(QString, row);
    // Data rows share key 10; without this the query would also return the previous row's record,
    // joined with ';'.
    LimpaClausulaIn(10);
    GravaClausulaIn(10, value);
    QCOMPARE(run("select numero, data, caracter from kavra.clausula_in where chave = 10"), row);
}

void tst_RotinasBanco::gravaClausulaInDateWithTime()
{
    // The text carries the time ("15/12/2026 10:30:05"), which the session's date format
    // (DD/MM/YYYY) does not take: the server refuses it, as Oracle would.
    LimpaClausulaIn(10);
    // Stays 0 if nothing is thrown, so an accepted value fails the comparison below instead of
    // passing unnoticed.
    int code = 0;
    try {
        GravaClausulaIn(10, QDateTime(QDate(2026, 12, 15), QTime(10, 30, 5)));
    } catch (const db::DatabaseError &error) {
        code = error.code();
    }
    // ORA-01830: the text goes on after the date format has ended, here with the time.
    QCOMPARE(code, 1830);
    QCOMPARE(run("select count(*) from kavra.clausula_in"), "0");
}

// The accepted integers are int, short and unsigned byte; the other widths and signs listed here
// are refused even for a small value like 5, so callers must convert first.
void tst_RotinasBanco::gravaClausulaInRefuses_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("empty") << QVariant();
    // The type alone would be accepted; it is the missing value that is refused. An empty text, in
    // contrast, is written as null.
    QTest::newRow("null int") << QVariant(QMetaType(QMetaType::Int));
    QTest::newRow("64-bit integer") << QVariant(qint64(5));
    QTest::newRow("unsigned 32-bit") << QVariant(5u);
    QTest::newRow("unsigned 16-bit") << QVariant::fromValue<ushort>(5);
    QTest::newRow("signed byte") << QVariant::fromValue<qint8>(5);
    QTest::newRow("list") << QVariant(QVariantList{1, 2});
    QTest::newRow("string list") << QVariant(QStringList{"10"});
}

void tst_RotinasBanco::gravaClausulaInRefuses()
{
    QFETCH(QVariant, value);
    LimpaClausulaIn(10);
    QString message;
    try {
        GravaClausulaIn(10, value);
    } catch (const core::Error &error) {
        message = error.message();
    }
    QCOMPARE(message, "Tipo de dado inválido!");
    // The refusal comes with no row written: the table was emptied of key 10 just before and is
    // still empty.
    QCOMPARE(run("select count(*) from kavra.clausula_in"), "0");
}

void tst_RotinasBanco::leParametrosSessao_data()
{
    QTest::addColumn<QStringList>("rows"); // name|n_value|c_value
    QTest::addColumn<QString>("text");
    QTest::newRow("no marker rows") << QStringList{} << "";
    QTest::newRow("language") << QStringList{"*BDE*LANGUAGE|1|2"} << "LANGUAGE=2\r\n";
    // Inserted as 2, 1, 3 and expected as 1, 2, 3, so insertion order can't produce the right text
    // by chance.
    QTest::newRow("in n_value order")
        << QStringList{"*BDE*USER NAME|2|JOSE", "*BDE*SERVER NAME|1|erp.db", "*BDE*LANGUAGE|3|3"}
        << "SERVER NAME=erp.db\r\nUSER NAME=JOSE\r\nLANGUAGE=3\r\n";
    // The empty third field is kept as null and still gives its line, with nothing after the
    // equals sign.
    QTest::newRow("null value") << QStringList{"*BDE*PASSWORD|1|"} << "PASSWORD=\r\n";
    // Each occurrence goes, not just the leading one: "*BDE*A*BDE*B" gives the name "AB".
    QTest::newRow("marker removed everywhere") << QStringList{"*BDE*A*BDE*B|1|x"} << "AB=x\r\n";
    // Removal minds the letter case, so "*bde*" remains part of the name.
    QTest::newRow("marker letter case") << QStringList{"*BDE*X*bde*|1|y"} << "X*bde*=y\r\n";
}

void tst_RotinasBanco::leParametrosSessao()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, text);
    // Starts from an empty table and adds one row without the marker, which must neither appear in
    // the text nor be deleted.
    run("delete from kavra.kavra_session");
    run("insert into kavra.kavra_session (name, n_value, c_value) values ('OUTRO', 1, 'fica')");
    for (const QString &row : rows) {
        const QStringList f = row.split('|');
        run("insert into kavra.kavra_session (name, n_value, c_value) values (:n, :v, :c)",
            {{"N", f[0]}, {"V", f[1].toInt()}, {"C", f[2]}});
    }
    QCOMPARE(LeParametrosSessao(), text);
    // Read once: the marker rows are gone, the others stay.
    QCOMPARE(run("select name from kavra.kavra_session"), "OUTRO");
}

void tst_RotinasBanco::logotipoEmpresa_data()
{
    QTest::addColumn<int>("company");
    // An invalid QSize stands for a null image, so one column gives both expectations.
    QTest::addColumn<QSize>("size"); // invalid: no bitmap
    QTest::newRow("bitmap with the header") << 2 << QSize(30, 20);
    QTest::newRow("bitmap without the header") << 3 << QSize(12, 10);
    QTest::newRow("null logo") << 1 << QSize();
    QTest::newRow("not a bitmap") << 4 << QSize();
    // A PNG is an image Qt can read, yet it is refused: only the BMP format counts as a logo.
    QTest::newRow("a PNG is not a bitmap") << 5 << QSize();
    QTest::newRow("no company row") << 99 << QSize();
}

void tst_RotinasBanco::logotipoEmpresa()
{
    QFETCH(int, company);
    QFETCH(QSize, size);
    setCompany(company);
    const QImage logo = LogotipoEmpresa();
    QCOMPARE(logo.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(logo.size(), size);
}

// Shares the rows of logotipoEmpresa, so naming the company and having it as the session's company
// must give the same logos.
void tst_RotinasBanco::logotipoDaEmpresaInformada_data()
{
    logotipoEmpresa_data();
}

// The logo of the company asked for, whatever the session's company is (1, without a logo).
void tst_RotinasBanco::logotipoDaEmpresaInformada()
{
    QFETCH(int, company);
    QFETCH(QSize, size);
    const QImage logo = LogotipoEmpresa(company);
    QCOMPARE(logo.isNull(), !size.isValid());
    if (size.isValid())
        QCOMPARE(logo.size(), size);
    // Asking for another company must not move the session to it: the call without an argument
    // still answers for company 1.
    QVERIFY(LogotipoEmpresa().isNull());
}

// A logo that can't be read counts as no logo: the lost alias, which makes the routines in
// serverErrorsPropagate throw, gives a null image here.
void tst_RotinasBanco::logotipoEmpresaWithoutServer()
{
    m_data->Database1->setDatabaseName("Fora");
    const auto restore = qScopeGuard([this] { m_data->Database1->setDatabaseName("Data_Base"); });
    QVERIFY(LogotipoEmpresa().isNull());
}

// The arguments are chosen so that each routine really reaches the server: a code of 0 would be
// answered "<Todas>" without a statement, and a value of a refused type would raise its own error
// before the insert.
void tst_RotinasBanco::serverErrorsPropagate()
{
    m_data->Database1->setDatabaseName("Fora");
    const auto restore = qScopeGuard([this] { m_data->Database1->setDatabaseName("Data_Base"); });
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, NomeEmpresa(1));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, EmpresaAtual());
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, DataHoraServidor());
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, LimpaClausulaIn(10));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, GravaClausulaIn(10, 1));
    QVERIFY_THROWS_EXCEPTION(db::DatabaseError, LeParametrosSessao());
}

QTEST_MAIN(tst_RotinasBanco)
#include "tst_rotinasbanco.moc"
