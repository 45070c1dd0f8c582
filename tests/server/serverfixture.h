// SPDX-License-Identifier: MIT
#pragma once

#include "sqlite/embeddedconnection.h"

#include <QTemporaryDir>

#include <memory>

// A fresh database file with the schema and no business rows, and connections on it.
class ServerFixture
{
public:
    ServerFixture();

    QString file() const { return m_dir.filePath(QStringLiteral("erp.db")); }
    std::unique_ptr<server::EmbeddedConnection> connect(const QString &user = QStringLiteral("TESTE")) const;
    // The administrator's session: fixtures that write users, their companies and teams, or
    // server parameters load through it.
    std::unique_ptr<server::EmbeddedConnection> admin() const;

    // Runs statements through the Oracle front, each on its own.
    static void run(server::EmbeddedConnection &connection, const QStringList &statements);

private:
    QTemporaryDir m_dir;
};

// Rows as compact text for comparisons: values joined with '|', rows with ';', Null as
// "NULL", floats with up to 15 significant digits and '.', dates as "YYYY-MM-DD HH:MM:SS".
QString rowsText(const db::ResultSet &result);
