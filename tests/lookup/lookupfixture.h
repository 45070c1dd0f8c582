// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the lookup dialogs share: a small table of sales teams on a fresh ERP
// database reached through the alias "Data_Base", and a way to drive a modal call without a
// person.
#include "U_Datamodule_Library.h"
#include "erpfixture.h"
#include "passthroughconnection.h"

#include "core/progress.h"
#include "db/database.h"
#include "db/driver.h"
#include "db/session.h"

#include <QStringList>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>

// The lookups' session, which while `slow` first runs, before each statement, one far too
// long to finish on the same server (as a lookup over a large table would be): for a cancel
// to stop it on the server, the way the dialogs' own statement would be stopped.
class SlowLookupSession : public PassThroughConnection
{
public:
    using PassThroughConnection::PassThroughConnection;

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        if (slow) {
            ++slowStatements;
            runEndlessCount(QStringLiteral("kavra_ven.equipe_venda"));
        }
        return PassThroughConnection::execute(sql, params);
    }

    std::atomic<bool> slow = false;
    std::atomic<int> slowStatements = 0;
};

class LookupDatabase
{
public:
    // Codes and descriptions chosen so that ordering by either column gives a different first
    // row; teams 3 and 4 are the inactive ones where a statement asks for a flag.
    static QStringList teamRows()
    {
        return {
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (1, "
            "'10', 'Equipe Dez')",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (2, "
            "'05', 'Equipe Vinte')",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (3, "
            "'30', 'Ação Norte')",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (4, "
            "'40', null)",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (5, "
            "'50', 'O''Brien; drop')",
            "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (6, "
            "'60', '50% off_x')",
        };
    }

    void open()
    {
        m_erp.admin(teamRows());
        m_handle = m_erp.openSession();
        m_session =
            std::make_shared<SlowLookupSession>(db::Session::defaultSession().connectionFor(m_handle));
        m_slowHandle = db::Session::defaultSession().registerConnection(m_session);
        m_data = std::make_unique<TDataModule_Library>();
        m_data->Database1->setHandle(m_slowHandle);
    }

    ~LookupDatabase()
    {
        m_data.reset();
        if (m_slowHandle)
            db::Session::defaultSession().unregisterConnection(m_slowHandle);
    }

    // The dialogs' session.
    SlowLookupSession &session() { return *m_session; }

    QString teamCount() const
    {
        return ErpFixture::rows(m_erp.connection(m_handle), "select count(*) from kavra_ven.equipe_venda");
    }

private:
    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    std::shared_ptr<SlowLookupSession> m_session;
    db::ConnectionHandle m_slowHandle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
};

// Runs `call`, which shows `dialog` modally, with `action` run from the dialog's own modal
// loop (never from the loop that turns while a statement of the dialog runs); a dialog still
// open after the action is cancelled. When `call` fails before the dialog is shown, the action
// never runs.
template <class Dialog, class Call>
auto runModal(Dialog &dialog, const std::function<void(Dialog &)> &action, Call call)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&dialog, &timer, action] {
        if (core::Progress::current()) {
            timer.start(10);
            return;
        }
        action(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
    timer.start(0);
    return call();
}
