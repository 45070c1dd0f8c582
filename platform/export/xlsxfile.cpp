// SPDX-License-Identifier: MIT
#include "xlsxfile.h"
#include "core/systemreason.h"

#include "cnumericlocale.h"
#include "exporterror.h"
#include "zipentrysizes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <stdio_ext.h>

#include <xlsxwriter.h>

namespace exporting {

namespace {

// The spreadsheet library's failures in the module's words; its own texts are English.
QString writerError(lxw_error error)
{
    switch (error) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        return QStringLiteral("falta memória");
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
        return QStringLiteral("não foi possível criar um arquivo na pasta temporária");
    case LXW_ERROR_READING_TMPFILE:
        return QStringLiteral("não foi possível ler um arquivo da pasta temporária");
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_PARAMETER_ERROR:
    case LXW_ERROR_ZIP_BAD_ZIP_FILE:
    case LXW_ERROR_ZIP_INTERNAL_ERROR:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("falha ao compactar a planilha; verifique o espaço livre na pasta temporária");
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
        return QStringLiteral("um texto passa de 32.767 caracteres, o limite de uma célula");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("linha ou coluna fora do que a planilha aceita");
    default:
        return QStringLiteral("erro %1 da biblioteca de planilhas").arg(int(error));
    }
}

[[noreturn]] void cellFailed(lxw_error error, int row, int column)
{
    throw ExportError(ExportError::Reason::WorkbookFailed,
                      QStringLiteral("A planilha não pôde ser montada na linha %1, coluna %2 (%3). "
                                     "Exporte novamente; se o erro persistir, exporte o relatório em PDF.")
                          .arg(row + 1)
                          .arg(column + 1)
                          .arg(writerError(error)));
}

[[noreturn]] void assemblyFailed(const QString &why)
{
    throw ExportError(ExportError::Reason::WorkbookFailed,
                      QStringLiteral("Não foi possível montar a planilha (%1). Verifique se há espaço livre "
                                     "na pasta temporária \"%2\" e exporte novamente.")
                          .arg(why, QDir::toNativeSeparators(QDir::tempPath())));
}

// Each sheet sends its finished rows to a temporary file of its own, and the writer never
// looks at the outcome of those writes: a temporary folder that fills up would silently cut
// rows off the sheet. The stream's error flag is the one trace, so it is read as the rows go
// and before closing, when the writer rewinds the file and so clears the flag.
void checkRowFile(lxw_worksheet *sheet)
{
    FILE *rows = sheet->optimize_tmpfile;
    if (!rows || !std::ferror(rows))
        return;
    // Trying again tells why the data did not get through.
    const int why = std::fflush(rows) != 0 ? errno : EIO;
    assemblyFailed(qt_error_string(why));
}

// Returns the size of the rows, which the sheet's part of the package must reach.
qint64 flushRowFile(lxw_worksheet *sheet)
{
    lxw_worksheet_write_single_row(sheet); // the last row, held until now
    if (std::fflush(sheet->optimize_tmpfile) != 0)
        assemblyFailed(qt_error_string(errno));
    checkRowFile(sheet);
    return qint64(std::ftell(sheet->optimize_tmpfile));
}

// The writer closes a sheet's row file only when it copies rows from it, so never for a sheet
// without rows, nor for any sheet of a workbook freed without closing.
void closeRowFile(lxw_worksheet *sheet)
{
    if (sheet->optimize_tmpfile) {
        std::fclose(sheet->optimize_tmpfile);
        sheet->optimize_tmpfile = nullptr;
        sheet->file = nullptr;
    }
}

bool hasRows(const lxw_worksheet *sheet)
{
    return sheet->dim_rowmin != LXW_ROW_MAX;
}

} // namespace

void XlsxSheet::written(int error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        cellFailed(lxw_error(error), row, column);
    if (row != m_row) {
        // The first cell of a row has just sent the row before it to the row file.
        m_row = row;
        checkRowFile(m_sheet);
    }
}

lxw_format *XlsxSheet::format(Style style) const
{
    return style < 0 ? nullptr : m_file->m_styles[size_t(style)].second;
}

void XlsxSheet::writeText(int row, int column, const QString &text, Style style)
{
    if (text.isEmpty())
        return;
    // Encoded into one buffer kept for the whole file: a workbook has millions of texts.
    QByteArray &utf8 = m_file->m_utf8;
    QStringEncoder encoder(QStringEncoder::Utf8);
    utf8.resize(encoder.requiredSpace(text.size()) + 1);
    *encoder.appendToBuffer(utf8.data(), text) = '\0';
    const CNumericLocale::Use cLocale(m_file->m_cLocale);
    written(
        worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), format(style)),
        row, column);
}

void XlsxSheet::writeNumber(int row, int column, double value, Style style)
{
    const CNumericLocale::Use cLocale(m_file->m_cLocale);
    written(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format(style)), row,
            column);
}

void XlsxSheet::writeFormula(int row, int column, const QString &formula, double value, Style style)
{
    const QByteArray utf8 = formula.toUtf8();
    const CNumericLocale::Use cLocale(m_file->m_cLocale);
    written(worksheet_write_formula_num(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(),
                                        format(style), value),
            row, column);
}

void XlsxSheet::setRowLevel(int row, int level)
{
    lxw_row_col_options options{};
    options.level = uint8_t(std::clamp(level, 0, 7));
    const CNumericLocale::Use cLocale(m_file->m_cLocale);
    written(worksheet_set_row_opt(m_sheet, lxw_row_t(row), LXW_DEF_ROW_HEIGHT, nullptr, &options), row, 0);
}

void XlsxSheet::freezePanes(int row, int column)
{
    worksheet_freeze_panes(m_sheet, lxw_row_t(row), lxw_col_t(column));
}

void XlsxSheet::setAutofilter(int firstRow, int firstColumn, int lastRow, int lastColumn)
{
    const lxw_error error = worksheet_autofilter(m_sheet, lxw_row_t(firstRow), lxw_col_t(firstColumn),
                                                 lxw_row_t(lastRow), lxw_col_t(lastColumn));
    if (error != LXW_NO_ERROR)
        cellFailed(error, firstRow, firstColumn);
}

void XlsxSheet::writeDateTime(int row, int column, const QDateTime &value)
{
    const CNumericLocale::Use cLocale(m_file->m_cLocale);
    if (!value.isValid()) {
        written(
            worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), 0, m_file->dateFormat(false)),
            row, column);
        return;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    lxw_datetime cell{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    written(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &cell,
                                     m_file->dateFormat(t != QTime(0, 0))),
            row, column);
}

void XlsxSheet::setColumnWidth(int column, double characters)
{
    const lxw_error error =
        worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr);
    if (error != LXW_NO_ERROR)
        cellFailed(error, 0, column);
}

XlsxFile::XlsxFile(const QString &targetPath, core::WholeFile::Mode mode)
    : m_target(openTarget(targetPath, mode))
{
    // The platform names no folder at all when TMPDIR names one that does not exist; the
    // writer would then put its files at the root of the disk.
    const QString tempFolder = QDir::tempPath();
    if (tempFolder.isEmpty())
        throw ExportError(ExportError::Reason::WorkbookFailed,
                          QStringLiteral("A pasta temporária \"%1\" (variável TMPDIR) não existe. Crie-a ou "
                                         "corrija a variável e exporte novamente.")
                              .arg(QDir::toNativeSeparators(qEnvironmentVariable("TMPDIR"))));
    // The writer assembles the package by file name; that file lives in the temporary folder
    // so that the target's folder only ever sees the save file's own temporary name.
    m_assembled = std::make_unique<QTemporaryFile>(tempFolder + QLatin1String("/ven111-xlsx-XXXXXX.xlsx"));
    if (!m_assembled->open())
        throw ExportError(
            ExportError::Reason::WorkbookFailed,
            QStringLiteral("Não foi possível criar um arquivo temporário na pasta \"%1\" (%2). "
                           "Verifique se há espaço livre nela e exporte novamente.")
                .arg(QDir::toNativeSeparators(tempFolder), core::systemReason(m_assembled->errorString())));
    const QByteArray assembledName = QFile::encodeName(m_assembled->fileName());
    m_assembled->close(); // keeps the file and its name; the writer reopens it
    m_tempFolder = QFile::encodeName(tempFolder);
    lxw_workbook_options options{};
    options.tmpdir = m_tempFolder.data();
    options.constant_memory = LXW_TRUE; // rows go to the temporary folder as they are written
    m_workbook = workbook_new_opt(assembledName.constData(), &options);
    if (!m_workbook)
        throw ExportError(
            ExportError::Reason::WorkbookFailed,
            QStringLiteral("Não foi possível iniciar a planilha (falta de memória). Feche outros "
                           "programas e exporte novamente."));
}

XlsxFile::~XlsxFile()
{
    // Uncommitted: the save file discards its temporary file, the target stays as it was.
    if (m_workbook) {
        for (lxw_worksheet *sheet : m_sheets)
            closeRowFile(sheet);
        lxw_workbook_free(m_workbook);
    }
}

lxw_worksheet *XlsxFile::newSheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet)
        throw ExportError(
            ExportError::Reason::WorkbookFailed,
            QStringLiteral("Não foi possível criar a planilha \"%1\" na pasta de trabalho. Exporte "
                           "novamente.")
                .arg(name));
    m_sheets.push_back(sheet);
    // The writer prints every cell into the row file with fprintf, which locks the stream each
    // time in a process with threads. A sheet is used by one thread at a time, so the stream
    // needs no lock of its own.
    if (sheet->optimize_tmpfile)
        __fsetlocking(sheet->optimize_tmpfile, FSETLOCKING_BYCALLER);
    return sheet;
}

XlsxSheet XlsxFile::addSheet(const QString &name)
{
    return XlsxSheet(this, newSheet(name));
}

void XlsxFile::addEmptySheet(const QString &name)
{
    closeRowFile(newSheet(name));
}

XlsxSheet::Style XlsxFile::style(const CellStyle &style)
{
    for (std::size_t i = 0; i < m_styles.size(); ++i)
        if (m_styles[i].first == style)
            return XlsxSheet::Style(i);
    lxw_format *format = workbook_add_format(m_workbook);
    if (!format)
        throw ExportError(ExportError::Reason::WorkbookFailed,
                          QStringLiteral("Não foi possível criar um formato da planilha (falta de memória). "
                                         "Feche outros programas e exporte novamente."));
    if (!style.numberFormat.isEmpty())
        format_set_num_format(format, style.numberFormat.toUtf8().constData());
    if (style.bold)
        format_set_bold(format);
    if (style.italic)
        format_set_italic(format);
    if (style.fontSize > 0)
        format_set_font_size(format, style.fontSize);
    if (style.topBorder)
        format_set_top(format, LXW_BORDER_THIN);
    if (style.bottomBorder)
        format_set_bottom(format, LXW_BORDER_THIN);
    m_styles.emplace_back(style, format);
    return XlsxSheet::Style(m_styles.size() - 1);
}

lxw_format *XlsxFile::dateFormat(bool withTime)
{
    lxw_format *&format = withTime ? m_dateTimeFormat : m_dateFormat;
    if (!format) {
        format = workbook_add_format(m_workbook);
        if (!format)
            throw ExportError(ExportError::Reason::WorkbookFailed,
                              QStringLiteral("Não foi possível criar o formato de data da planilha (falta de "
                                             "memória). Feche outros programas e exporte novamente."));
        format_set_num_format(format, withTime ? "dd/mm/yyyy hh:mm:ss" : "dd/mm/yyyy");
    }
    return format;
}

// Every row is in its sheet's row file, complete, before the writer assembles the workbook.
// Returns the bytes of rows of each sheet.
std::vector<qint64> XlsxFile::finishSheets()
{
    const CNumericLocale::Use cLocale(m_cLocale);
    std::vector<qint64> rowBytes;
    for (lxw_worksheet *sheet : m_sheets) {
        if (hasRows(sheet)) {
            rowBytes.push_back(flushRowFile(sheet));
        } else {
            closeRowFile(sheet);
            rowBytes.push_back(0);
        }
    }
    return rowBytes;
}

// The writer copies each sheet's rows into another temporary file while assembling, again
// without looking at the outcome, and then packs whatever that file holds: a temporary folder
// that fills up there gives a valid package with rows missing. A sheet's part holds its rows
// and more, so a shorter one was cut.
void XlsxFile::checkAssembled(const std::vector<qint64> &rowBytes) const
{
    const auto sizes = zipEntrySizes(m_assembled->fileName());
    for (std::size_t i = 0; i < rowBytes.size(); ++i) {
        const QString part = QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1);
        if (!sizes || !sizes->contains(part) || qint64(sizes->value(part)) < rowBytes[i])
            assemblyFailed(QStringLiteral("a planilha montada ficou incompleta"));
    }
}

void XlsxFile::commit()
{
    const std::vector<qint64> rowBytes = finishSheets();
    lxw_error error = LXW_NO_ERROR;
    {
        const CNumericLocale::Use cLocale(m_cLocale);
        error = workbook_close(m_workbook);
    }
    m_workbook = nullptr; // closing frees it, whatever the outcome
    if (error != LXW_NO_ERROR)
        assemblyFailed(writerError(error));
    checkAssembled(rowBytes);
    copyAssembledToTarget();
    onTarget(targetPath(), [this] { m_target->commit(); });
}

void XlsxFile::copyAssembledToTarget()
{
    QFile assembled(m_assembled->fileName());
    const auto failed = [this, &assembled] {
        return ExportError(
            ExportError::Reason::WriteFailed,
            QStringLiteral("Não foi possível ler a planilha montada na pasta temporária (%1). Verifique "
                           "se há espaço livre nela e exporte novamente. Se já havia um arquivo com "
                           "o nome \"%2\", ele foi mantido.")
                .arg(core::systemReason(assembled.errorString()), QDir::toNativeSeparators(targetPath())));
    };
    if (!assembled.open(QIODevice::ReadOnly))
        throw failed();
    QByteArray chunk;
    while (!(chunk = assembled.read(1 << 20)).isEmpty())
        onTarget(targetPath(), [&] { m_target->write(chunk); });
    if (assembled.error() != QFileDevice::NoError)
        throw failed();
}

} // namespace exporting
