// SPDX-License-Identifier: MIT
// The VEN111 detail query on the demo database (erpdb init --demo), exported as the export
// dialog exports it, under a Brazilian locale: every cell read back with openpyxl equals what
// the query holds. When LibreOffice is installed, its own conversion of the workbook to CSV
// gives the same figures (a check of what users open; tests do not need it).
#include "exportformsupport.h"
#include "workbookreader.h"

#include "C_Print_Form5.h"
#include "ven111statements.h"

#include "db/database.h"
#include "sqlite/embeddeddriver.h"

#include <QTest>

using namespace exportform;

// initTestCase does the costly work once: it builds the database, opens the query and exports it.
// Both tests then compare the finished workbook with the query that is still open, one through the
// reader and one through a CSV conversion. They share expected(), which moves the query's current
// record.
class tst_ExportVen111 : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void workbookHoldsTheQuery();
    void libreOfficeReadsTheSameFigures();

private:
    // The cell's value as the query gives it: numbers for Float and Integer fields, text else.
    QVariant expected(int row, int column);

    // Declared first and so destroyed last, after the members that may still use files in these
    // folders.
    ExportFolders m_folders;
    WorkbookReader m_reader;
    std::unique_ptr<BrazilianLocale> m_locale;
    std::unique_ptr<db::Database> m_database;
    std::unique_ptr<db::Query> m_query;
    QString m_workbook;
};

// The order matters: the demo file must exist before the database names it, the driver must be
// installed before it is chosen by name, and the query must be open before it is exported.
void tst_ExportVen111::initTestCase()
{
    QVERIFY(m_folders.setUp());
    const QString demo = m_folders.path(QStringLiteral("demo.db"));
    const ProcessRun made =
        run(QStringLiteral(VEN111_ERPDB), {QStringLiteral("init"), demo, QStringLiteral("--demo")});
    QVERIFY2(made.exitCode == 0, qPrintable(made.output));

    server::EmbeddedDriver::install();
    m_database = std::make_unique<db::Database>();
    // The query below carries the same name, and that name is what ties it to this database.
    m_database->setDatabaseName(QStringLiteral("Data_Base"));
    m_database->setDriverName(QStringLiteral("EMBEDDED"));
    m_database->setParams({QStringLiteral("SERVER NAME=") + demo, QStringLiteral("USER NAME=DEMO")});
    m_query = std::make_unique<db::Query>();
    m_query->setDatabaseName(QStringLiteral("Data_Base"));
    m_query->setSql(ven111::qRelatorioSql());
    m_query->paramByName(QStringLiteral("codigo_empresa")).setAsInteger(1);
    m_query->paramByName(QStringLiteral("codigo_representante")).setAsInteger(0);
    m_query->paramByName(QStringLiteral("data_inicial")).setAsDate(QDate(2026, 11, 15));
    m_query->paramByName(QStringLiteral("data_final")).setAsDate(QDate(2026, 12, 15));
    m_query->paramByName(QStringLiteral("filtrar_equipe")).setAsInteger(0);
    m_query->open();
    // Guards against an empty or tiny result, with which the cell comparisons would pass while
    // checking almost nothing.
    QVERIFY(m_query->recordCount() > 10);

    m_locale = std::make_unique<BrazilianLocale>();
    // A missing locale gives a warning and not a failure. The export and its comparisons still
    // run, under the C locale.
    if (!m_locale->why().isEmpty())
        qWarning("the workbook is written under the C locale only: %s", qPrintable(m_locale->why()));
    // The export ends with a message. In this mode it is recorded instead of waiting for a click,
    // and takeRecords below expects exactly one.
    ui::MessageDialog::setNonInteractive(true);
    ProgramStarts programs;
    programs.installed = {QStringLiteral("soffice")}; // recorded, not started
    TF_Print_Form5 form;
    m_workbook = m_folders.path(QStringLiteral("ven111.xlsx"));
    form.exportar_excel2(m_query.get(), m_workbook);
    QCOMPARE(ui::MessageDialog::takeRecords().size(), 1); // "Exportação concluída!"
    QVERIFY(QFileInfo::exists(m_workbook));
}

// The query goes before the database it reads from.
void tst_ExportVen111::cleanupTestCase()
{
    m_locale.reset();
    m_query.reset();
    m_database.reset();
}

// Record numbers start at 1 and row at 0, so row 0 selects record 1. The call leaves the query on
// that record. Integers are widened to double, so both numeric types come back as
// QMetaType::Double and the callers can tell numbers from text by that one type.
QVariant tst_ExportVen111::expected(int row, int column)
{
    m_query->setRecNo(row + 1);
    const db::Field &field = m_query->field(column);
    switch (field.type()) {
    case db::FieldType::Float:
        return field.asFloat();
    case db::FieldType::Integer:
        return double(field.asInteger());
    default:
        return field.asString();
    }
}

void tst_ExportVen111::workbookHoldsTheQuery()
{
    REQUIRE_READER();
    QString error;
    const QJsonObject book = m_reader.read(m_workbook, &error);
    QVERIFY2(!book.isEmpty(), qPrintable(error));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Relatório", "Sheet2"}));
    QCOMPARE(book[QStringLiteral("commaNumbers")].toInt(), 0);
    const QJsonObject cells = WorkbookReader::cells(book, 0);
    // Builds a cell name from a row counted from 1 and a column counted from 0: at(2, 3) is "D2".
    // The single letter covers columns 0 to 25.
    const auto at = [](int row, int column) -> QString {
        return QString(QChar(u'A' + column)) + QString::number(row);
    };
    for (int c = 0; c < m_query->fieldCount(); ++c)
        QCOMPARE(cells[at(1, c)][QStringLiteral("v")].toString(), m_query->field(c).displayLabel());
    for (int r = 0; r < m_query->recordCount(); ++r) {
        for (int c = 0; c < m_query->fieldCount(); ++c) {
            const QVariant want = expected(r, c);
            // Row 1 holds the headings, so record r is in row r + 2.
            const QJsonValue got = cells[at(r + 2, c)][QStringLiteral("v")];
            if (want.typeId() == QMetaType::Double)
                QCOMPARE(got.toDouble(), want.toDouble());
            else
                QCOMPARE(got.toString(), want.toString());
        }
    }
    // The row below the last record must have no cell in column A. With 12 records that is A14.
    QVERIFY(!cells.contains(at(m_query->recordCount() + 2, 0)));
}

void tst_ExportVen111::libreOfficeReadsTheSameFigures()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    // A temporary profile keeps the conversion apart from the user's own settings and from an
    // instance that is already running.
    QTemporaryDir profile;
    QVERIFY(profile.isValid());
    const QString out = m_folders.path(QStringLiteral("csv"));
    QVERIFY(QDir().mkpath(out));
    QProcess convert;
    // In the filter options, 59 and 34 are the character codes of the semicolon and the double
    // quote. The parsing below relies on both.
    convert.start(soffice,
                  {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("csv:Text - txt - csv (StarCalc):59,34,76,1"), QStringLiteral("--outdir"),
                   out, m_workbook});
    QVERIFY(convert.waitForFinished(180000));
    // The converter keeps the base name of the workbook, so ven111.xlsx becomes ven111.csv.
    QFile csv(out + QLatin1String("/ven111.csv"));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(QString::fromUtf8(convert.readAll())));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), m_query->recordCount() + 1);
    for (int r = 0; r < m_query->recordCount(); ++r) {
        // trimmed() also drops a carriage return at the line's end. The split takes each semicolon
        // as a separator, and the size check below fails if a text value contains one.
        const QStringList values = lines[r + 1].trimmed().split(QLatin1Char(';'));
        QCOMPARE(values.size(), m_query->fieldCount());
        for (int c = 0; c < m_query->fieldCount(); ++c) {
            const QVariant want = expected(r, c);
            QString got = values[c];
            // Takes off the enclosing quotes: a value of 5 characters with its quotes keeps the 3
            // from index 1.
            if (got.startsWith(QLatin1Char('"')))
                got = got.mid(1, got.size() - 2);
            if (want.typeId() == QMetaType::Double) {
                bool ok = false;
                const double value = got.toDouble(&ok); // "General" cells print with a point
                QVERIFY2(ok, qPrintable(got));
                QCOMPARE(value, want.toDouble());
            } else {
                QCOMPARE(got, want.toString());
            }
        }
    }
}

QTEST_MAIN(tst_ExportVen111)
#include "tst_exportven111.moc"
