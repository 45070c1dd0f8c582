// SPDX-License-Identifier: MIT
// The VEN111 report window's filters, lookups and agent check on a small fixture: user
// GERENTE sees teams 10 and 20 (not 30) and companies 1 and 2.
#include "C_PesquisaGlobal5.h"
#include "NumEdit.h"
#include "U_Datamodule_Library.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "U_Rotinas_Banco.h"
#include "erpfixture.h"

#include "db/database.h"
#include "db/field.h"
#include "db/query.h"
#include "ui/abort.h"
#include "ui/messagedialog.h"
#include "ui/widgets/datagrid.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/lookupcombobox.h"
#include "ui/widgets/speedbutton.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

const QStringList fixture = {
    "insert into kavra.usuario (username, nome) values ('GERENTE', 'Gerente')",
    "insert into kavra_fis.empresa (codigo_empresa, razao_social, uf, cidade) values (1, 'Empresa Um', 'SP', "
    "'Campinas')",
    "insert into kavra_fis.empresa (codigo_empresa, razao_social, uf, cidade) values (2, 'Empresa Dois', "
    "'SP', 'Santos')",
    "insert into kavra_ven.parametros (codigo_empresa) values (1)",
    "insert into kavra_ven.parametros (codigo_empresa) values (2)",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('GERENTE', 1)",
    "insert into kavra.usuario_empresa (username, codigo_empresa) values ('GERENTE', 2)",
    "insert into kavra_rh.funcionario (codigo_funcionario, nome, username, id_entidade) values (1, "
    "'Gerente', 'GERENTE', 100)",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (1, '10', "
    "'Equipe Dez')",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (2, '20', "
    "'Equipe Vinte')",
    "insert into kavra_ven.equipe_venda (id_equipe_venda, codigo_equipe_venda, descricao) values (3, '30', "
    "'Equipe Trinta')",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(1, 'GERENTE', 1)",
    "insert into kavra_ven.equipe_venda_usuario (id_equipe_venda, username, visualiza_pedido_equipe) values "
    "(2, 'GERENTE', 1)",
    "insert into kavra_ven.v_entidade (id_entidade, nome) values (201, 'Um')",
    "insert into kavra_ven.v_entidade (id_entidade, nome) values (202, 'Dois')",
    "insert into kavra_ven.v_entidade (id_entidade, nome) values (203, 'Tres')",
    "insert into kavra_ven.v_entidade (id_entidade, nome) values (204, 'Quatro')",
    "insert into kavra_fin.representante (codigo_representante, razao_social, nome_fantasia, id_entidade) "
    "values (201, 'Agente Um', 'Um', 201)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, nome_fantasia, id_entidade) "
    "values (202, 'Agente Dois', 'Dois', 202)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, nome_fantasia, id_entidade) "
    "values (203, 'Agente Tres', 'Tres', 203)",
    "insert into kavra_fin.representante (codigo_representante, razao_social, nome_fantasia, id_entidade) "
    "values (204, 'Agente Quatro', 'Quatro', 204)",
    "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (1, 201)",
    "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (2, 202)",
    "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (1, 203)",
    "insert into kavra_ven.equipe_venda_membro (id_equipe_venda, codigo_representante) values (3, 204)",
    // 203 sells only in company 2; 204 only in team 30, which GERENTE does not belong to.
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, id_equipe_venda, "
    "sequencial_romaneio) values (1, 1, 201, 1, 7)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, id_equipe_venda, "
    "sequencial_romaneio) values (2, 1, 202, 2, 8)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, id_equipe_venda, "
    "sequencial_romaneio) values (3, 2, 203, 1, 9)",
    "insert into kavra_ven.pedido (sequencial_pedido, codigo_empresa, codigo_representante, id_equipe_venda, "
    "sequencial_romaneio) values (4, 1, 204, 3, 9)",
};

const QString invalidAgentText =
    QStringLiteral("Representante Inválido! Não Cadastrado no Sistema ou não pertence a esta equipe!");

} // namespace

class tst_RComissoesFaturamentoLiquidacao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void windowLayout();
    void formShowDefaults();
    void agentZeroWithoutServer();
    void validAgentFillsLabel();
    void invalidAgent_data();
    void invalidAgent();
    void gravaEquipes_data();
    void gravaEquipes();
    void teamLabelOnExit_data();
    void teamLabelOnExit();
    void f3OpensLookup_data();
    void f3OpensLookup();
    void teamLookupAppends();
    void teamLookupCancelChangesNothing();
    void agentLookup_data();
    void agentLookup();
    void imprimeBoundToVisualiza();
    void impossibleDateStopsTheReport_data();
    void impossibleDateStopsTheReport();
    void screenshots();

private:
    // Schedules `action` inside the next lookup; a lookup still open afterwards is cancelled.
    void insideLookup(const std::function<void(TF_PesquisaGlobal5 &)> &action);
    QString clauseIn();

    ErpFixture m_erp;
    db::ConnectionHandle m_handle = nullptr;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> m_form;
};

void tst_RComissoesFaturamentoLiquidacao::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin(fixture);
    m_handle = m_erp.openSession(QStringLiteral("GERENTE"));
    m_data = std::make_unique<TDataModule_Library>();
    m_data->Database1->setHandle(m_handle);
    ErpFixture::rows(m_erp.connection(m_handle), "BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;");
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
}

void tst_RComissoesFaturamentoLiquidacao::cleanupTestCase()
{
    delete std::exchange(F_PesquisaGlobal5, nullptr);
}

void tst_RComissoesFaturamentoLiquidacao::init()
{
    ui::MessageDialog::clearRecords();
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
}

void tst_RComissoesFaturamentoLiquidacao::cleanup()
{
    m_form.reset();
}

void tst_RComissoesFaturamentoLiquidacao::insideLookup(
    const std::function<void(TF_PesquisaGlobal5 &)> &action)
{
    QTimer::singleShot(0, F_PesquisaGlobal5, [action] {
        action(*F_PesquisaGlobal5);
        if (F_PesquisaGlobal5->isVisible())
            F_PesquisaGlobal5->reject();
    });
}

QString tst_RComissoesFaturamentoLiquidacao::clauseIn()
{
    return ErpFixture::rows(m_erp.connection(m_handle),
                            "select caracter from kavra.clausula_in where chave = 10 order by caracter");
}

void tst_RComissoesFaturamentoLiquidacao::windowLayout()
{
    TF_RComissoesFaturamentoLiquidacao &f = *m_form;
    QCOMPARE(f.windowTitle(),
             QStringLiteral("VEN111 - Relatório Análise Comissões Faturamento x Liquidação"));
    QCOMPARE(f.size(), QSize(652, 234));
    QCOMPARE(f.cmbEmpresa->geometry().topLeft(), QPoint(130, 71));
    QCOMPARE(f.mmEquipe->geometry(), QRect(130, 98, 90, 45));
    QCOMPARE(f.edtRep->geometry().topLeft(), QPoint(130, 146));
    QCOMPARE(f.edtDataFatFim->geometry().topLeft(), QPoint(252, 170));
    QCOMPARE(f.SpeedButton1->geometry(), QRect(226, 98, 20, 19));
    QCOMPARE(f.B_Agente->toolTip(), QStringLiteral("Pesquisa Pedidos"));
    QCOMPARE(f.lnlEquipeVenda->text(), QStringLiteral("< Todas >"));
    QCOMPARE(f.lblRep->text(), QStringLiteral("< Todos >"));
    // Tab order: the next control that takes the focus after each one.
    const auto nextTab = [](QWidget *w) {
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
        return w;
    };
    QCOMPARE(nextTab(f.cmbEmpresa), static_cast<QWidget *>(f.mmEquipe));
    QCOMPARE(nextTab(f.mmEquipe), static_cast<QWidget *>(f.edtRep));
    QCOMPARE(nextTab(f.edtRep), static_cast<QWidget *>(f.edtDataFatIni));
    QCOMPARE(nextTab(f.edtDataFatIni), static_cast<QWidget *>(f.edtDataFatFim));
    QCOMPARE(f.edtRep->Decimals(), 0);
    QVERIFY(!f.edtRep->ShowSeparator());
}

void tst_RComissoesFaturamentoLiquidacao::formShowDefaults()
{
    TF_RComissoesFaturamentoLiquidacao &f = *m_form;
    QCOMPARE(f.cmbEmpresa->count(), 2);
    QCOMPARE(f.cmbEmpresa->keyValue().toInt(), 1);
    QCOMPARE(f.Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
    const QDate today = DataHoraServidor().date();
    QCOMPARE(f.edtDataFatIni->date(), today);
    QCOMPARE(f.edtDataFatFim->date(), today);
}

void tst_RComissoesFaturamentoLiquidacao::agentZeroWithoutServer()
{
    m_form->lblRep->setText(QStringLiteral("x"));
    m_form->edtRep->setValue(0);
    m_data->Database1->setHandle(nullptr); // any statement would now fail
    m_form->edtRepExit(m_form->edtRep);
    m_data->Database1->setHandle(m_handle);
    QCOMPARE(m_form->lblRep->text(), QStringLiteral("< Todos >"));
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

void tst_RComissoesFaturamentoLiquidacao::validAgentFillsLabel()
{
    m_form->edtRep->setValue(201);
    m_form->edtRepExit(m_form->edtRep);
    QCOMPARE(m_form->lblRep->text(), QStringLiteral("Agente Um"));
    QCOMPARE(m_form->edtRep->Value(), 201.0);
    QVERIFY(ui::MessageDialog::records().isEmpty());
}

void tst_RComissoesFaturamentoLiquidacao::invalidAgent_data()
{
    QTest::addColumn<double>("agent");
    QTest::addColumn<QString>("teams");
    QTest::newRow("orders only in another company") << 203.0 << "";
    QTest::newRow("team the user does not belong to") << 204.0 << "";
    QTest::newRow("unknown agent") << 999.0 << "";
    QTest::newRow("typed teams play no part") << 204.0 << "30";
}

void tst_RComissoesFaturamentoLiquidacao::invalidAgent()
{
    QFETCH(double, agent);
    QFETCH(QString, teams);
    m_form->mmEquipe->setPlainText(teams);
    m_form->edtRep->setValue(agent);
    // After the warning the check ends whatever took the focus from the field (a click on
    // Visualiza) with the silent abort.
    QVERIFY_THROWS_EXCEPTION(ui::Abort, m_form->edtRepExit(m_form->edtRep));
    const auto records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.first().text, invalidAgentText);
    QCOMPARE(records.first().kind, ui::MessageDialog::Warning);
    QCOMPARE(m_form->lblRep->text(), QString());
    QCOMPARE(m_form->edtRep->Value(), 0.0);
}

void tst_RComissoesFaturamentoLiquidacao::gravaEquipes_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("header");
    QTest::newRow("lines trimmed, empty ones skipped") << "10\n\n 20 "
                                                       << "10;20"
                                                       << "10, 20";
    QTest::newRow("duplicates kept") << "20\n20\n"
                                     << "20;20"
                                     << "20, 20";
    QTest::newRow("empty memo") << ""
                                << ""
                                << "< Todas >";
    QTest::newRow("only blank lines") << " \n\n  "
                                      << ""
                                      << "< Todas >";
}

void tst_RComissoesFaturamentoLiquidacao::gravaEquipes()
{
    QFETCH(QString, memo);
    QFETCH(QString, rows);
    QFETCH(QString, header);
    LimpaClausulaIn(10);
    GravaClausulaIn(10, QVariant(QStringLiteral("old")));
    m_form->mmEquipe->setPlainText(memo);
    m_form->GravaEquipes();
    QCOMPARE(clauseIn(), rows);
    QCOMPARE(m_form->equipesCabecalho(), header);
}

void tst_RComissoesFaturamentoLiquidacao::teamLabelOnExit_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("label");
    QTest::newRow("emptied") << ""
                             << "<Todas>";
    QTest::newRow("blanks only") << " \n "
                                 << "<Todas>";
    QTest::newRow("holds a team") << "10"
                                  << "";
}

void tst_RComissoesFaturamentoLiquidacao::teamLabelOnExit()
{
    QFETCH(QString, memo);
    QFETCH(QString, label);
    m_form->mmEquipe->setPlainText(memo);
    m_form->mmEquipeExit(m_form->mmEquipe);
    QCOMPARE(m_form->lnlEquipeVenda->text(), label);
}

void tst_RComissoesFaturamentoLiquidacao::f3OpensLookup_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<int>("defaultOperator");
    QTest::newRow("team memo") << "mmEquipe"
                               << "/*PRG #347*/" << 2;
    QTest::newRow("agent edit") << "edtRep"
                                << "NOME_FANTASIA" << 3;
}

void tst_RComissoesFaturamentoLiquidacao::f3OpensLookup()
{
    QFETCH(QString, control);
    QFETCH(QString, marker);
    QFETCH(int, defaultOperator);
    bool shown = false;
    QString sql;
    int op = -1;
    QString searchColumn;
    insideLookup([&](TF_PesquisaGlobal5 &d) {
        shown = d.isVisible();
        sql = d.Query->text();
        op = d.ComboBox2->currentIndex() + 1;
        searchColumn = d.ComboBox1->currentText();
    });
    QWidget *widget = m_form->findChild<QWidget *>(control);
    QVERIFY(widget);
    QTest::keyClick(widget, Qt::Key_F3);
    QVERIFY(shown);
    QVERIFY2(sql.contains(marker), qPrintable(sql));
    QCOMPARE(op, defaultOperator);
    QCOMPARE(searchColumn, control == QLatin1String("edtRep") ? QStringLiteral("Nome Fantasia")
                                                              : QStringLiteral("Descricao"));
}

void tst_RComissoesFaturamentoLiquidacao::teamLookupAppends()
{
    m_form->mmEquipe->setPlainText(QStringLiteral("10"));
    QStringList listed;
    insideLookup([&](TF_PesquisaGlobal5 &d) {
        for (d.Query->first(); !d.Query->eof(); d.Query->next())
            listed << d.Query->field(0).asString();
        d.Query->first();
        d.B_OK->click();
    });
    m_form->SpeedButton1->click();
    QCOMPARE(listed, QStringList({"10", "20"}));
    QCOMPARE(m_form->mmEquipe->toPlainText(), QStringLiteral("10\n10"));
    QCOMPARE(m_form->lnlEquipeVenda->text(), QString());
}

void tst_RComissoesFaturamentoLiquidacao::teamLookupCancelChangesNothing()
{
    m_form->mmEquipe->setPlainText(QStringLiteral("20"));
    insideLookup([](TF_PesquisaGlobal5 &d) { d.B_Cancela->click(); });
    m_form->SpeedButton1->click();
    QCOMPARE(m_form->mmEquipe->toPlainText(), QStringLiteral("20"));
    QCOMPARE(m_form->mmEquipe->blockCount(), 1);
}

void tst_RComissoesFaturamentoLiquidacao::agentLookup_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("label");
    QTest::newRow("all the user's teams") << ""
                                          << "201,202,203"
                                          << "Agente Um";
    QTest::newRow("restricted to typed teams") << "20"
                                               << "202"
                                               << "Agente Dois";
    // 203 is listed through team 10 but has no order in company 1: the check refuses him.
}

void tst_RComissoesFaturamentoLiquidacao::agentLookup()
{
    QFETCH(QString, memo);
    QFETCH(QString, listed);
    QFETCH(QString, label);
    m_form->mmEquipe->setPlainText(memo);
    QStringList codes;
    QString chosen;
    insideLookup([&](TF_PesquisaGlobal5 &d) {
        d.DBGrid1TitleClick(d.DBGrid1->column(0));
        for (d.Query->first(); !d.Query->eof(); d.Query->next())
            codes << d.Query->field(0).asString();
        d.Query->first();
        chosen = d.Query->field(0).asString();
        d.B_OK->click();
    });
    m_form->B_Agente->click();
    QCOMPARE(codes.join(QLatin1Char(',')), listed);
    QCOMPARE(m_form->edtRep->Value(), chosen.toDouble());
    QCOMPARE(m_form->lblRep->text(), label);
}

void tst_RComissoesFaturamentoLiquidacao::imprimeBoundToVisualiza()
{
    // Both buttons run the report's handler, whose first check stops them on an empty date.
    m_form->edtDataFatIni->clear();
    m_form->B_Imprime->click();
    m_form->B_Visualiza->click();
    const QList<ui::MessageDialog::Record> records = ui::MessageDialog::records();
    QCOMPARE(records.size(), 2);
    for (const ui::MessageDialog::Record &record : records)
        QCOMPARE(record.text, "Informe a Data do Faturamento!");
    QVERIFY(m_form->isVisible());
}

// A date typed that does not exist stops the click where it was typed: the field keeps the
// text and the focus, and the report does not run on the date it held before (which here
// would have given "Data Inicial ... maior que a final!").
void tst_RComissoesFaturamentoLiquidacao::impossibleDateStopsTheReport_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("Visualiza") << "B_Visualiza";
    QTest::newRow("Imprime") << "B_Imprime";
}

void tst_RComissoesFaturamentoLiquidacao::impossibleDateStopsTheReport()
{
    QFETCH(QString, button);
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    m_form->edtDataFatIni->setDate(QDate(2026, 3, 1));
    m_form->edtDataFatFim->setDate(QDate(2026, 1, 1));
    m_form->edtDataFatFim->setFocus();
    m_form->edtDataFatFim->selectAll();
    QTest::keyClick(m_form->edtDataFatFim, Qt::Key_Delete);
    QTest::keyClick(m_form->edtDataFatFim, Qt::Key_Home);
    QTest::keyClicks(m_form->edtDataFatFim, QStringLiteral("31022026"));
    m_form->findChild<QAbstractButton *>(button)->click();
    QCOMPARE(ui::MessageDialog::records().size(), 0);
    QCOMPARE(m_form->edtDataFatFim->text(), QStringLiteral("31/02/2026"));
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_form->edtDataFatFim));
}

// Pictures of the window and of the team lookup for a person to look at; only when asked.
void tst_RComissoesFaturamentoLiquidacao::screenshots()
{
    const QString dir = qEnvironmentVariable("VEN111_SCREENSHOT_DIR");
    if (dir.isEmpty())
        QSKIP("set VEN111_SCREENSHOT_DIR to write the pictures");
    QVERIFY(m_form->grab().save(dir + QStringLiteral("/ven111-window.png")));
    bool saved = false;
    insideLookup([&](TF_PesquisaGlobal5 &d) {
        saved = d.grab().save(dir + QStringLiteral("/ven111-team-lookup.png"));
    });
    m_form->SpeedButton1->click();
    QVERIFY(saved);
    insideLookup([&](TF_PesquisaGlobal5 &d) {
        saved = d.grab().save(dir + QStringLiteral("/ven111-agent-lookup.png"));
    });
    m_form->B_Agente->click();
    QVERIFY(saved);
}

QTEST_MAIN(tst_RComissoesFaturamentoLiquidacao)
#include "tst_rcomissoesfaturamentoliquidacao.moc"
