// SPDX-License-Identifier: MIT
#include "qtsqldriver.h"

#include "qtsqlconnection.h"
#include "qtsqlerror.h"
#include "qtsqlpostgres.h"

#include "db/databaseerror.h"

#include <QAtomicInt>
#include <QSqlDatabase>

#include <optional>

namespace db {

std::unique_ptr<Connection> QtSqlDriver::connect(const ParamList &params)
{
    const QString driver = paramValue(params, QStringLiteral("SQL DRIVER")).trimmed().toUpper();
    if (driver.isEmpty())
        throw DatabaseError(
            QStringLiteral("The parameter SQL DRIVER is missing: give the Qt SQL driver to use "
                           "(QOCI, QODBC, QPSQL or QSQLITE)."));
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DatabaseError(QStringLiteral("The Qt SQL driver %1 is not installed here (available: %2).")
                                .arg(driver, QSqlDatabase::drivers().join(QStringLiteral(", "))));

    static QAtomicInt counter;
    const QString connectionName = QStringLiteral("ven111-qtsql-%1").arg(counter.fetchAndAddRelaxed(1));
    const QString userName = paramValue(params, QStringLiteral("USER NAME")).trimmed();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(driver, connectionName);
        db.setDatabaseName(paramValue(params, QStringLiteral("SERVER NAME")));
        db.setHostName(paramValue(params, QStringLiteral("HOST NAME")));
        bool portOk = false;
        const int port = paramValue(params, QStringLiteral("PORT")).toInt(&portOk);
        if (portOk)
            db.setPort(port);
        db.setUserName(userName);
        db.setPassword(paramValue(params, QStringLiteral("PASSWORD")));
        db.setConnectOptions(paramValue(params, QStringLiteral("CONNECT OPTIONS")));
        std::optional<DatabaseError> failure;
        if (!db.open()) {
            failure = fromQtSqlError(db.lastError());
        } else if (driver == QLatin1String("QPSQL")) {
            try {
                setUpPostgresSession(db);
            } catch (const DatabaseError &e) {
                failure = e;
            }
        }
        if (failure) {
            db.close();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connectionName);
            throw *failure;
        }
    }
    return std::make_unique<QtSqlConnection>(connectionName, userName);
}

void QtSqlDriver::install()
{
    if (!DriverRegistry::find(QStringLiteral("QTSQL")))
        DriverRegistry::add(std::make_shared<QtSqlDriver>());
}

} // namespace db
