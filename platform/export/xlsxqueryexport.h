// SPDX-License-Identifier: MIT
#pragma once

#include <QHash>
#include <QString>

namespace db {
class Query;
}

namespace exporting {

// Writes the rows of an open query into an .xlsx workbook, atomically: the target is replaced
// only by a complete workbook (see XlsxFile). Failures raise ExportError, or the data layer's
// DatabaseError when reading a field fails; either way the target is left as it was. Memory
// does not grow with the records: the rows go to the temporary folder as they are written.
//
// One object belongs to one print form and lives as long as it: like the form's spreadsheet
// component, it keeps growing its workbook, so every export made through it adds one more
// empty sheet after the data sheet.
class XlsxQueryExport
{
public:
    // A worksheet's size in the .xlsx format; a title row takes one of the rows.
    static constexpr int maxSheetRows = 1048576;
    static constexpr int maxSheetColumns = 16384;

    // Sheet "Relatório": row 1 holds the display label of every field (visible or not), in
    // field order; each record fills the next row. Float fields become numbers, Integer
    // fields whole numbers, DateTime fields dates; every other type (Bcd included) the display
    // text (see setDisplayFormat). Null reads as the field reads it: 0 for numbers and dates
    // (the date 0 in a date format), empty for text. Then one empty sheet per export made so
    // far, this one included, with the writer's default names ("Sheet2", "Sheet3", ...).
    // Walks the query from its first record and leaves it at its end. A query with more
    // records than a sheet holds is refused before anything is walked or written.
    void write(db::Query &query, const QString &path);

    // Display format of a field's text cells (letter case of the name ignored): a Bcd amount
    // with "#,##0.00" is written as "1.234,50". An empty format removes it.
    void setDisplayFormat(const QString &fieldName, const QString &format);
    QString displayFormat(const QString &fieldName) const;
    // All of them by upper-case field name, to hand on to another exporter; setting them
    // replaces every format set before.
    const QHash<QString, QString> &displayFormats() const { return m_displayFormats; }
    void setDisplayFormats(const QHash<QString, QString> &formats);

    // Exports made through this object, failed ones included once they got past the size
    // check: the form's workbook gains its sheet before any row is read.
    int exportCount() const { return m_exportCount; }

    // The one-sheet workbook ("Sheet1") of the column export: fields 0 to columnCount - 1 (0:
    // every field) as columns 1 to columnCount; titles in row 1 and the records below, but
    // nothing at all for an empty query. Each cell is decided on the field's text: a number
    // in the user's format is written as the field's float value, a whole date in the short
    // date format as its date-time value, anything else as the text. A column widens to the
    // title's length + 3, or a non-null value's length + 10, when narrower (Excel's 255 at
    // most). A columnCount beyond the field count fails at the first record with the data
    // layer's index error.
    static void writeColumns(db::Query &query, const QString &path, int columnCount);

    // Raises ExportError (TooManyRows, TooManyColumns) when a sheet cannot hold `records`
    // records under a title row, or `columns` columns.
    static void checkCapacity(qint64 records, qint64 columns);

private:
    int m_exportCount = 0;
    QHash<QString, QString> m_displayFormats; // by upper-case field name
};

} // namespace exporting
