// SPDX-License-Identifier: MIT
#pragma once

#include "cnumericlocale.h"
#include "targetfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class QTemporaryFile;

namespace exporting {

class XlsxFile;

// How a cell looks: its number format (Excel's codes, which readers show with their own
// locale's separators: "#,##0.00" reads 1.234,50 under a Brazilian locale) and its font and
// borders. XlsxFile::style() turns one into the handle the write calls take.
struct CellStyle
{
    QString numberFormat; // empty: General
    bool bold = false;
    bool italic = false;
    double fontSize = 0; // points; 0: the workbook's default
    bool topBorder = false;
    bool bottomBorder = false;

    bool operator==(const CellStyle &) const = default;
};

// A worksheet of an XlsxFile; valid while the file is. Rows and columns count from 0. Every
// call checks the writer's answer and raises ExportError on failure.
//
// Rows go strictly in increasing order, each written completely before the next one starts
// (its cells in any column order): the writer holds only the current row and sends it to the
// sheet's temporary file as soon as a later row begins. A cell for an earlier row is refused.
// Any thread may write, but the sheets of one file are written by one thread at a time.
class XlsxSheet
{
public:
    // A style handle from XlsxFile::style(); -1 is the default look.
    using Style = int;

    // Empty text leaves the cell empty, which is how readers see an empty text anyway.
    void writeText(int row, int column, const QString &text, Style style = -1);
    void writeNumber(int row, int column, double value, Style style = -1);
    // A formula (Excel's English names and commas, no leading "=") with the value it gives,
    // which readers that do not compute formulas show.
    void writeFormula(int row, int column, const QString &formula, double value, Style style = -1);
    // The outline level (0 to 7) of `row`; call before the row's first cell.
    void setRowLevel(int row, int level);
    // Rows above `row` and columns left of `column` stay in view while scrolling. Any time.
    void freezePanes(int row, int column);
    // The filter buttons on the heading `firstRow` over the rows below it to `lastRow`. Any time.
    void setAutofilter(int firstRow, int firstColumn, int lastRow, int lastColumn);
    // Date cells get "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss" when the time is not midnight.
    // An invalid (null) date-time is the number 0 in the date format, as the platform reads
    // a null date.
    void writeDateTime(int row, int column, const QDateTime &value);
    // Any time, after the rows included: the widths are written when the file is committed.
    void setColumnWidth(int column, double characters);

private:
    friend class XlsxFile;

    XlsxSheet(XlsxFile *file, lxw_worksheet *sheet) : m_file(file), m_sheet(sheet) {}
    void written(int error, int row, int column);
    lxw_format *format(Style style) const;

    XlsxFile *m_file;
    lxw_worksheet *m_sheet;
    int m_row = -1; // the row being written
};

// An .xlsx workbook bound for a target path. Nothing appears at the target before commit():
// memory holds only the row being written of each sheet, finished rows go to a temporary file
// per sheet in the temporary folder, commit() assembles the workbook there and copies it into
// a temporary file beside the target that replaces the target in one rename (core::WholeFile).
// So memory stays the same whatever the number of rows, while the temporary folder takes about
// twice the sheets' unpacked size until commit() returns. Destroyed without a successful
// commit(), it leaves the target as it was and removes its temporary files. In place, the
// workbook is copied into the target itself, a file its owner puts in place whole (a batch
// run's private file).
class XlsxFile
{
public:
    // Raises ExportError (TargetFolder) when the target's folder is missing or cannot take a
    // new file, before any cell is written.
    explicit XlsxFile(const QString &targetPath, core::WholeFile::Mode mode = core::WholeFile::Mode::Replace);
    ~XlsxFile();
    XlsxFile(const XlsxFile &) = delete;
    XlsxFile &operator=(const XlsxFile &) = delete;

    // An empty name takes the writer's default for a new sheet ("Sheet2" as the second).
    XlsxSheet addSheet(const QString &name = QString());
    // A sheet that stays empty; it holds no temporary file while the others are written.
    void addEmptySheet(const QString &name = QString());
    // The handle of a look for cells of any sheet of this file; the same look gives the same
    // handle.
    XlsxSheet::Style style(const CellStyle &style);

    // Writes the workbook and puts it in place of the target. Raises ExportError; the
    // target is replaced only when everything succeeded. Call once.
    void commit();

    const QString &targetPath() const { return m_target->targetPath(); }

private:
    friend class XlsxSheet;
    lxw_worksheet *newSheet(const QString &name);
    lxw_format *dateFormat(bool withTime);
    std::vector<qint64> finishSheets();
    void checkAssembled(const std::vector<qint64> &rowBytes) const;
    void copyAssembledToTarget();

    std::unique_ptr<core::WholeFile> m_target;
    CNumericLocale m_cLocale;
    QByteArray m_utf8; // the text being written
    std::unique_ptr<QTemporaryFile> m_assembled;
    QByteArray m_tempFolder; // the writer keeps a pointer to it until it closes
    lxw_workbook *m_workbook = nullptr;
    std::vector<lxw_worksheet *> m_sheets; // owned by m_workbook
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
    std::vector<std::pair<CellStyle, lxw_format *>> m_styles; // owned by m_workbook
};

} // namespace exporting
