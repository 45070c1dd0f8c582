// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the lookup dialogs share: a small table of sales teams on a fresh ERP
// database reached through the alias "Data_Base", and a way to drive a modal call without a
// person.
#include "U_Datamodule_Library.h"
#include "erpfixture.h"

#include "db/database.h"

#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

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
        m_data = std::make_unique<TDataModule_Library>();
        m_data->Database1->setHandle(m_handle);
    }

    QString teamCount() const
    {
        return ErpFixture::rows(m_erp.connection(m_handle), "select count(*) from kavra_ven.equipe_venda");
    }

private:
    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
};

// Runs `call`, which shows `dialog` modally, with `action` run from the dialog's own modal
// loop; a dialog still open after the action is cancelled. When `call` fails before the
// dialog is shown, the action never runs.
template <class Dialog, class Call>
auto runModal(Dialog &dialog, const std::function<void(Dialog &)> &action, Call call)
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &dialog, [&dialog, action] {
        action(dialog);
        if (dialog.isVisible())
            dialog.reject();
    });
    timer.start(0);
    return call();
}
