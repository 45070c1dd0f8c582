// SPDX-License-Identifier: MIT
#pragma once

#include "targetfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <memory>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

class QTemporaryFile;

namespace exporting {

class XlsxFile;

// A worksheet of an XlsxFile; valid while the file is. Rows and columns count from 0. Every
// call checks the writer's answer and raises ExportError on failure.
class XlsxSheet
{
public:
    // Empty text leaves the cell empty, which is how readers see an empty text anyway.
    void writeText(int row, int column, const QString &text);
    void writeNumber(int row, int column, double value);
    // Date cells get "dd/mm/yyyy", or "dd/mm/yyyy hh:mm:ss" when the time is not midnight.
    // An invalid (null) date-time is the number 0 in the date format, as the platform reads
    // a null date.
    void writeDateTime(int row, int column, const QDateTime &value);
    void setColumnWidth(int column, double characters);

private:
    friend class XlsxFile;
    XlsxSheet(XlsxFile *file, lxw_worksheet *sheet) : m_file(file), m_sheet(sheet) {}
    XlsxFile *m_file;
    lxw_worksheet *m_sheet;
};

// An .xlsx workbook bound for a target path. Nothing appears at the target before commit():
// the writer keeps the cells in memory, assembles the file in the temporary folder, and
// commit() copies it into a temporary file beside the target that replaces the target in one
// rename. Destroyed without a successful commit(), it leaves the target as it was and
// removes its temporary files.
class XlsxFile
{
public:
    // Raises ExportError (TargetFolder) when the target's folder is missing or cannot take a
    // new file, before any cell is written.
    explicit XlsxFile(const QString &targetPath);
    ~XlsxFile();
    XlsxFile(const XlsxFile &) = delete;
    XlsxFile &operator=(const XlsxFile &) = delete;

    // An empty name takes the writer's default for a new sheet ("Sheet2" as the second).
    XlsxSheet addSheet(const QString &name = QString());

    // Writes the workbook and puts it in place of the target. Raises ExportError; the
    // target is replaced only when everything succeeded. Call once.
    void commit();

    const QString &targetPath() const { return m_target.targetPath(); }

private:
    friend class XlsxSheet;
    lxw_format *dateFormat(bool withTime);
    void copyAssembledToTarget();

    TargetFile m_target;
    std::unique_ptr<QTemporaryFile> m_assembled;
    QByteArray m_tempFolder; // the writer keeps a pointer to it until it closes
    lxw_workbook *m_workbook = nullptr;
    lxw_format *m_dateFormat = nullptr;
    lxw_format *m_dateTimeFormat = nullptr;
};

} // namespace exporting
