// SPDX-License-Identifier: MIT
#include "xlsxfile.h"

#include "cnumericlocale.h"
#include "exporterror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

namespace exporting {

namespace {

QString writerError(lxw_error error)
{
    return QString::fromUtf8(lxw_strerror(error));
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

void check(lxw_error error, int row, int column)
{
    if (error != LXW_NO_ERROR)
        cellFailed(error, row, column);
}

} // namespace

void XlsxSheet::writeText(int row, int column, const QString &text)
{
    if (text.isEmpty())
        return;
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(),
                                 nullptr),
          row, column);
}

void XlsxSheet::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr), row, column);
}

void XlsxSheet::writeDateTime(int row, int column, const QDateTime &value)
{
    if (!value.isValid()) {
        check(
            worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), 0, m_file->dateFormat(false)),
            row, column);
        return;
    }
    const QDate d = value.date();
    const QTime t = value.time();
    lxw_datetime cell{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second() + t.msec() / 1000.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &cell,
                                   m_file->dateFormat(t != QTime(0, 0))),
          row, column);
}

void XlsxSheet::setColumnWidth(int column, double characters)
{
    check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr), 0,
          column);
}

XlsxFile::XlsxFile(const QString &targetPath) : m_target(targetPath)
{
    // The writer assembles the package by file name; that file lives in the temporary folder
    // so that the target's folder only ever sees the save file's own temporary name.
    m_assembled =
        std::make_unique<QTemporaryFile>(QDir::tempPath() + QLatin1String("/ven111-xlsx-XXXXXX.xlsx"));
    if (!m_assembled->open())
        throw ExportError(ExportError::Reason::WorkbookFailed,
                          QStringLiteral("Não foi possível criar um arquivo temporário na pasta \"%1\" (%2). "
                                         "Verifique se há espaço livre nela e exporte novamente.")
                              .arg(QDir::toNativeSeparators(QDir::tempPath()), m_assembled->errorString()));
    const QByteArray assembledName = QFile::encodeName(m_assembled->fileName());
    m_assembled->close(); // keeps the file and its name; the writer reopens it
    m_tempFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options{};
    options.tmpdir = m_tempFolder.data();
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
    if (m_workbook)
        lxw_workbook_free(m_workbook);
}

XlsxSheet XlsxFile::addSheet(const QString &name)
{
    const QByteArray utf8 = name.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(m_workbook, name.isEmpty() ? nullptr : utf8.constData());
    if (!sheet)
        throw ExportError(
            ExportError::Reason::WorkbookFailed,
            QStringLiteral("Não foi possível criar a planilha \"%1\" na pasta de trabalho. Exporte "
                           "novamente.")
                .arg(name));
    return XlsxSheet(this, sheet);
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

void XlsxFile::commit()
{
    lxw_error error = LXW_NO_ERROR;
    {
        const CNumericLocale cLocale;
        error = workbook_close(m_workbook);
    }
    m_workbook = nullptr; // closing frees it, whatever the outcome
    if (error != LXW_NO_ERROR)
        throw ExportError(
            ExportError::Reason::WorkbookFailed,
            QStringLiteral("Não foi possível montar a planilha (%1). Verifique se há espaço livre "
                           "na pasta temporária \"%2\" e exporte novamente.")
                .arg(writerError(error), QDir::toNativeSeparators(QDir::tempPath())));
    copyAssembledToTarget();
    m_target.commit();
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
                .arg(assembled.errorString(), QDir::toNativeSeparators(targetPath())));
    };
    if (!assembled.open(QIODevice::ReadOnly))
        throw failed();
    QByteArray chunk;
    while (!(chunk = assembled.read(1 << 20)).isEmpty())
        m_target.write(chunk);
    if (assembled.error() != QFileDevice::NoError)
        throw failed();
}

} // namespace exporting
