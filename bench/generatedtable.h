// SPDX-License-Identifier: MIT
#pragma once

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace bench {

// A benchmark's generated database: the server's schema and one table of its own, filled row
// by row in one transaction. It is written as FILE.part through the server's own VFS (which
// keeps the pages' checksums as the server writes them) and renamed over FILE by finish(), so
// an interrupted run never leaves a file that looks generated. Any failure prints the server's
// message after `program` and ends the process: a benchmark has nothing to fall back on.
class GeneratedTable
{
public:
    GeneratedTable(const char *program, const QString &file, const char *createTable, const char *insert);
    ~GeneratedTable();
    GeneratedTable(const GeneratedTable &) = delete;
    GeneratedTable &operator=(const GeneratedTable &) = delete;

    // The insert statement, for binding the next row's values.
    sqlite3_stmt *row() const { return m_insert; }
    // Inserts the row bound, and makes the statement ready for the next one.
    void insertRow();
    // Commits the rows and puts the file in place.
    void finish();

private:
    void check(int rc) const;

    const char *m_program;
    QString m_file;
    QString m_partial;
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_insert = nullptr;
};

} // namespace bench
