// SPDX-License-Identifier: MIT
#pragma once

#include "db/driver.h"

#include <QString>

#include <memory>

// A connection that runs everything on another one: the base of the tests' sessions that
// change one thing of a real session (what a statement does first or after, the threads it
// may run on, a failure) and leave the rest as it is, its cancel and read snapshots included.
class PassThroughConnection : public db::Connection
{
public:
    explicit PassThroughConnection(std::shared_ptr<db::Connection> inner) : m_inner(std::move(inner)) {}

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        return m_inner->execute(sql, params);
    }
    QString userName() const override { return m_inner->userName(); }
    void cancel() noexcept override { m_inner->cancel(); }
    bool runsOnAnyThread() const override { return m_inner->runsOnAnyThread(); }
    std::optional<QDateTime> standbyReplayTime() override { return m_inner->standbyReplayTime(); }

    db::Connection &inner() const { return *m_inner; }

    // Runs on the inner connection a statement far too long to finish on a test database (a
    // count of `table` joined with itself twelve times), as a statement over a large database
    // would be: for a cancel to stop it on the server.
    void runEndlessCount(const QString &table)
    {
        QString joins = QStringLiteral("select count(*) from %1 t0").arg(table);
        for (int i = 1; i < 12; ++i)
            joins += QStringLiteral(", %1 t%2").arg(table).arg(i);
        m_inner->execute(joins, {});
    }

protected:
    void startReadSnapshot() override { m_inner->beginReadSnapshot(); }
    void finishReadSnapshot() override { m_inner->endReadSnapshot(); }

private:
    std::shared_ptr<db::Connection> m_inner;
};
