// SPDX-License-Identifier: MIT
#include "xlsxqueryexport.h"

#include "celltext.h"
#include "exporterror.h"
#include "sheetwriterthread.h"
#include "xlsxfile.h"

#include "core/dateformat.h"
#include "core/floatformat.h"
#include "core/progress.h"
#include "db/query.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace exporting {

namespace {

// Excel's width of a new column, and the widest it allows, in characters.
constexpr double defaultColumnWidth = 8.43;
constexpr double maxColumnWidth = 255;

QString count(qint64 n)
{
    return core::formatFloat(QStringLiteral("#,##0"), double(n));
}

void requireOpen(const db::Query &query)
{
    if (!query.isActive())
        throw ExportError(
            ExportError::Reason::QueryClosed,
            QStringLiteral("A consulta do relatório não está aberta, não há registros a exportar. "
                           "Gere o relatório e exporte novamente."));
}

void writeTextCell(SheetWriterThread &sheet, int row, int column, const db::Field &field, const QString &text)
{
    // Cutting the text would export a wrong value without anyone noticing.
    if (text.size() > maxCellTextLength && text.toUcs4().size() > maxCellTextLength)
        throw ExportError(
            ExportError::Reason::CellTooLong,
            QStringLiteral("O campo \"%1\" do registro %2 tem %3 caracteres, mais do que uma célula "
                           "de planilha comporta (%4). Exporte o relatório em PDF.")
                .arg(field.displayLabel(), count(row), count(text.toUcs4().size()),
                     count(maxCellTextLength)));
    sheet.writeText(row, column, text);
}

// NaN and infinities have no cell value; they go as the text the platform shows for them.
void writeFloatCell(SheetWriterThread &sheet, int row, int column, const db::Field &field, double value)
{
    if (std::isfinite(value))
        sheet.writeNumber(row, column, value);
    else
        writeTextCell(sheet, row, column, field, core::floatToStr(value));
}

} // namespace

void XlsxQueryExport::checkCapacity(qint64 records, qint64 columns)
{
    if (records > maxSheetRows - 1)
        throw ExportError(
            ExportError::Reason::TooManyRows,
            QStringLiteral("A consulta tem %1 registros, mais do que cabe numa planilha (%2 "
                           "registros, além da linha de títulos). Restrinja os filtros do relatório, "
                           "o período por exemplo, e exporte novamente.")
                .arg(count(records), count(maxSheetRows - 1)));
    if (columns > maxSheetColumns)
        throw ExportError(
            ExportError::Reason::TooManyColumns,
            QStringLiteral("A consulta tem %1 campos, mais do que as %2 colunas de uma planilha. "
                           "Exporte o relatório em PDF.")
                .arg(count(columns), count(maxSheetColumns)));
}

void XlsxQueryExport::setDisplayFormat(const QString &fieldName, const QString &format)
{
    if (format.isEmpty())
        m_displayFormats.remove(fieldName.toUpper());
    else
        m_displayFormats.insert(fieldName.toUpper(), format);
}

void XlsxQueryExport::setDisplayFormats(const QHash<QString, QString> &formats)
{
    m_displayFormats.clear();
    for (auto it = formats.cbegin(); it != formats.cend(); ++it)
        setDisplayFormat(it.key(), it.value());
}

QString XlsxQueryExport::displayFormat(const QString &fieldName) const
{
    return m_displayFormats.value(fieldName.toUpper());
}

void XlsxQueryExport::write(db::Query &query, const QString &path)
{
    checkCapacity(query.recordCount(), query.fieldCount());
    ++m_exportCount;
    requireOpen(query);

    XlsxFile file(path);
    XlsxSheet relatorio = file.addSheet(QStringLiteral("Relatório"));
    for (int i = 0; i < m_exportCount; ++i)
        file.addEmptySheet();
    // Rows are read here and written by the sheet's own thread, row after row.
    SheetWriterThread sheet(relatorio);
    const int fieldCount = query.fieldCount();
    std::vector<QString> formats;
    formats.reserve(size_t(fieldCount));
    for (int c = 0; c < fieldCount; ++c) {
        const db::Field &field = query.field(c);
        formats.push_back(displayFormat(field.fieldName()));
        sheet.writeText(0, c, field.displayLabel());
    }

    query.first();
    for (int row = 1; !query.eof(); ++row) {
        // A cancel leaves the file uncommitted: nothing reaches the target.
        core::reportProgress(core::Progress::Stage::Workbook, row, query.recordCount());
        for (int c = 0; c < fieldCount; ++c) {
            const db::Field &field = query.field(c);
            switch (field.type()) {
            case db::FieldType::Float:
                writeFloatCell(sheet, row, c, field, field.asFloat());
                break;
            case db::FieldType::Integer:
                sheet.writeNumber(row, c, field.asInteger());
                break;
            case db::FieldType::DateTime:
                sheet.writeDateTime(row, c, field.asDateTime());
                break;
            default:
                writeTextCell(sheet, row, c, field, fieldDisplayText(field, formats[size_t(c)]));
                break;
            }
        }
        query.next();
    }
    sheet.finish();
    file.commit();
}

void XlsxQueryExport::writeColumns(db::Query &query, const QString &path, int columnCount)
{
    const int columns = std::max(columnCount == 0 ? query.fieldCount() : columnCount, 0);
    checkCapacity(query.recordCount(), columns);
    requireOpen(query);

    XlsxFile file(path);
    XlsxSheet sheet1 = file.addSheet();
    std::vector<double> widths(size_t(columns), defaultColumnWidth);
    SheetWriterThread sheet(sheet1);

    // Row after row, as the writer takes them: the titles once there is a record, then the
    // records. The widths follow the values as they go by and are set after the last row.
    query.first();
    if (!query.eof()) {
        for (int c = 0; c < columns; ++c) {
            const QString title = query.field(c).displayLabel();
            double &width = widths[size_t(c)];
            if (width < title.size())
                width = title.size() + 3;
            sheet.writeText(0, c, title);
        }
    }
    for (int record = 1; !query.eof(); ++record) {
        core::reportProgress(core::Progress::Stage::Workbook, record, query.recordCount());
        for (int c = 0; c < columns; ++c) {
            const db::Field &field = query.field(c);
            double &width = widths[size_t(c)];
            const QString text = field.asString();
            if (!field.isNull() && width < text.size())
                width = text.size() + 10;

            double number = 0;
            if (core::tryStrToFloat(text, number))
                writeFloatCell(sheet, record, c, field, field.asFloat());
            else if (core::strToDate(text).isValid())
                sheet.writeDateTime(record, c, field.asDateTime());
            else
                writeTextCell(sheet, record, c, field, text);
        }
        query.next();
    }
    sheet.finish();
    for (int c = 0; c < columns; ++c) {
        if (widths[size_t(c)] != defaultColumnWidth)
            sheet1.setColumnWidth(c, std::min(widths[size_t(c)], maxColumnWidth));
    }
    file.commit();
}

} // namespace exporting
