// SPDX-License-Identifier: MIT
#pragma once

#include "db/session.h"
#include "passthroughconnection.h"

#include <QCursor>
#include <QGuiApplication>
#include <QStringList>

#include <memory>

// A connection of the "Default" session that runs every statement on another one and notes,
// for each, the cursor the application showed meanwhile: "busy" (SQL wait), "wait" (hourglass)
// or "none", then the statement's first line.
class CursorWatch : public PassThroughConnection
{
public:
    explicit CursorWatch(db::ConnectionHandle watched)
        : PassThroughConnection(db::Session::defaultSession().connectionFor(watched))
    {
    }

    // Registers a watch on `watched` and gives its handle, to adopt in place of `watched`.
    static db::ConnectionHandle start(db::ConnectionHandle watched, std::shared_ptr<CursorWatch> &watch)
    {
        watch = std::make_shared<CursorWatch>(watched);
        return db::Session::defaultSession().registerConnection(watch);
    }

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        const QCursor *cursor = QGuiApplication::overrideCursor();
        const QString shape = !cursor                             ? QStringLiteral("none")
                              : cursor->shape() == Qt::BusyCursor ? QStringLiteral("busy")
                              : cursor->shape() == Qt::WaitCursor ? QStringLiteral("wait")
                                                                  : QStringLiteral("other");
        statements << shape + QStringLiteral(": ") + sql.trimmed().section(QLatin1Char('\n'), 0, 0);
        return PassThroughConnection::execute(sql, params);
    }

    // Those that ran without the busy or the wait cursor.
    QStringList withoutCursor() const
    {
        return statements.filter(QStringLiteral("none: ")) + statements.filter(QStringLiteral("other: "));
    }

    QStringList statements;
};
