// SPDX-License-Identifier: MIT
#include "export/exportpath.h"

#include <QTest>

using namespace exporting;

// Pins down the text rules for an export path: how a typed path becomes the written one, which
// suffix a chosen file gets, and when a path counts as not given. Qt Test pairs each checking slot
// with the slot of the same name ending in _data and runs it once per row, so a new case needs
// only a new row. The paths are compared as strings and need not exist on disk.
class tst_ExportPath : public QObject
{
    Q_OBJECT

private slots:
    void targetPath_data();
    void targetPath();
    void defaultSuffix_data();
    void defaultSuffix();
    void missingPath_data();
    void missingPath();
    void missingPathMessage();
};

void tst_ExportPath::targetPath_data()
{
    QTest::addColumn<int>("listIndex");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");

    QTest::newRow("excel without extension is written as typed") << 0 << "/home/ana/relatorio"
                                                                 << "/home/ana/relatorio";
    QTest::newRow("excel keeps its extension") << 0 << "/home/ana/relatorio.xlsx"
                                               << "/home/ana/relatorio.xlsx";
    // Index 0 leaves the path alone even when its extension belongs to the other format.
    QTest::newRow("excel keeps a pdf extension") << 0 << "/home/ana/relatorio.pdf"
                                                 << "/home/ana/relatorio.pdf";
    QTest::newRow("pdf appends its extension") << 1 << "/home/ana/relatorio"
                                               << "/home/ana/relatorio.pdf";
    // The suffix is added without looking at the end of the text, so relatorio.pdf becomes
    // relatorio.pdf.pdf.
    QTest::newRow("pdf appends it twice") << 1 << "/home/ana/relatorio.pdf"
                                          << "/home/ana/relatorio.pdf.pdf";
    QTest::newRow("pdf after the chooser's xlsx") << 1 << "/home/ana/relatorio.xlsx"
                                                  << "/home/ana/relatorio.xlsx.pdf";
    // Blanks are not trimmed: two of them give a name of two blanks plus .pdf.
    QTest::newRow("pdf of blanks") << 1 << "  "
                                   << "  .pdf";
    // Index 0 is the one value here that means the spreadsheet; -1 and 2 both end up as pdf.
    QTest::newRow("no selection exports pdf") << -1 << "relatorio"
                                              << "relatorio.pdf";
    QTest::newRow("unknown index exports pdf") << 2 << "relatorio"
                                               << "relatorio.pdf";
}

void tst_ExportPath::targetPath()
{
    QFETCH(int, listIndex);
    QFETCH(QString, typed);
    QFETCH(QString, written);
    QCOMPARE(exportTargetPath(exportFormatAt(listIndex), typed), written);
}

void tst_ExportPath::defaultSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("fileName");

    QTest::newRow("no extension gets xlsx") << "/home/ana/relatorio"
                                            << "/home/ana/relatorio.xlsx";
    QTest::newRow("xlsx kept") << "/home/ana/relatorio.xlsx"
                               << "/home/ana/relatorio.xlsx";
    QTest::newRow("other extension kept") << "/home/ana/relatorio.csv"
                                          << "/home/ana/relatorio.csv";
    // The extension has to be looked for after the last slash. Otherwise the dot in ana.b would
    // pass for one and the file would get no suffix.
    QTest::newRow("dot in a folder name only") << "/home/ana.b/relatorio"
                                               << "/home/ana.b/relatorio.xlsx";
    // An empty choice must stay empty, or it would come out as a file named just .xlsx.
    QTest::newRow("nothing chosen") << ""
                                    << "";
}

void tst_ExportPath::defaultSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, fileName);
    QCOMPARE(withDefaultSuffix(chosen), fileName);
}

void tst_ExportPath::missingPath_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("missing");

    QTest::newRow("empty") << "" << true;
    // Only the empty text counts as missing, which fits the row above where blanks still lead to a
    // pdf path.
    QTest::newRow("blanks are a path") << "   " << false;
    QTest::newRow("file name") << "relatorio" << false;
}

void tst_ExportPath::missingPath()
{
    QFETCH(QString, typed);
    QFETCH(bool, missing);
    QCOMPARE(isExportPathMissing(typed), missing);
}

void tst_ExportPath::missingPathMessage()
{
    QCOMPARE(exportPathMissingMessage(),
             QStringLiteral("Não foi informado o caminho para salvar o arquivo. Por favor, verifique!"));
}

QTEST_APPLESS_MAIN(tst_ExportPath)
#include "tst_exportpath.moc"
