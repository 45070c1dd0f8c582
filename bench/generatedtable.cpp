// SPDX-License-Identifier: MIT
#include "generatedtable.h"

#include "sqlite/checksumvfs.h"
#include "sqlite/embeddedconnection.h"

#include <QFile>

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

namespace bench {

GeneratedTable::GeneratedTable(const char *program, const QString &file, const char *createTable,
                               const char *insert)
    : m_program(program), m_file(file), m_partial(file + QStringLiteral(".part"))
{
    QFile::remove(m_partial);
    server::EmbeddedConnection::createDatabase(m_partial);
    check(sqlite3_open_v2(m_partial.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE,
                          server::checksumvfs::name()));
    check(sqlite3_exec(m_db, createTable, nullptr, nullptr, nullptr));
    check(sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr));
    check(sqlite3_prepare_v2(m_db, insert, -1, &m_insert, nullptr));
}

GeneratedTable::~GeneratedTable()
{
    sqlite3_finalize(m_insert);
    sqlite3_close(m_db);
}

void GeneratedTable::insertRow()
{
    check(sqlite3_step(m_insert));
    sqlite3_reset(m_insert);
}

void GeneratedTable::finish()
{
    sqlite3_finalize(m_insert);
    m_insert = nullptr;
    check(sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(m_db);
    m_db = nullptr;
    QFile::remove(m_file);
    QFile::rename(m_partial, m_file);
}

void GeneratedTable::check(int rc) const
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", m_program, m_db ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc));
        std::exit(1);
    }
}

} // namespace bench
