// SPDX-License-Identifier: MIT
#include "serverfixture.h"

#include "sqlite/datetext.h"

// Creates one database per fixture and opens ordinary or administrator sessions on that same file,
// so rows one session commits can be checked through another; rowsText() turns results into
// comparable strings.
ServerFixture::ServerFixture()
{
    server::EmbeddedConnection::createDatabase(file());
}

std::unique_ptr<server::EmbeddedConnection> ServerFixture::connect(const QString &user) const
{
    return server::EmbeddedConnection::open(file(), user);
}

std::unique_ptr<server::EmbeddedConnection> ServerFixture::admin() const
{
    return server::EmbeddedConnection::openAdministrator(file());
}

void ServerFixture::run(server::EmbeddedConnection &connection, const QStringList &statements)
{
    // An exception from execute() leaves the loop, so later statements do not run.
    for (const QString &statement : statements)
        connection.execute(statement, {});
}

QString rowsText(const db::ResultSet &result)
{
    QStringList rows;
    for (const auto &row : result.rows) {
        QStringList cells;
        for (const QVariant &v : row) {
            // Null is tested before the type, since a null variant can still carry one and a null
            // double would print as 0.
            if (v.isNull())
                cells << QStringLiteral("NULL");
            else if (v.typeId() == QMetaType::Double)
                cells << QString::number(v.toDouble(), 'g', 15);
            else if (v.typeId() == QMetaType::QDateTime)
                cells << server::dateToStorage(v.toDateTime());
            else
                cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    // Rows (1, Null) and (2, x) give "1|NULL;2|x"; no rows give an empty string. Separators inside
    // values are not escaped.
    return rows.join(QLatin1Char(';'));
}
