// SPDX-License-Identifier: MIT
// The report written once per agent or per team from one run of its statements, for the
// host's batch (ui::BatchBurst): each part's rows are the run's rows of that agent or team,
// its summary the run's summary grouped by part as well, and its header the one a run with
// that agent or team chosen prints.
#include "U_RComissoesFaturamentoLiquidacao.h"

#include "NumEdit.h"
#include "ven111filterstatements.h"
#include "ven111statements.h"

#include "core/error.h"
#include "core/progress.h"
#include "core/sum.h"
#include "core/valuekind.h"
#include "db/field.h"
#include "db/query.h"
#include "report/label.h"
#include "report/pagelist.h"
#include "report/pdfdevice.h"
#include "report/pdfoutline.h"
#include "report/report.h"
#include "ui/application.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <algorithm>
#include <map>

namespace {

// The detail's column that tells the parts apart.
QString colunaDaParte(ui::BatchBurst::By por)
{
    return por == ui::BatchBurst::PerTeam ? QStringLiteral("codigo_equipe_venda")
                                          : QStringLiteral("codigo_representante");
}

// A code as the parts compare it: numbers without a decimal part written as whole numbers,
// whichever type the server gave them.
QString codigo(const QVariant &valor)
{
    bool numero = false;
    const double d = valor.toDouble(&numero);
    if (numero && core::valueKind(valor.typeId()) != core::ValueKind::Text && d == double(qint64(d)))
        return QString::number(qint64(d));
    return valor.toString().trimmed();
}

// Numbers first, in their order, then other codes in text order: as the report orders teams
// and agents.
bool antes(const QString &a, const QString &b)
{
    bool na = false;
    bool nb = false;
    const double da = a.toDouble(&na);
    const double db = b.toDouble(&nb);
    if (na != nb)
        return na;
    if (na && da != db)
        return da < db;
    return a < b;
}

// The rows of `todas` whose column `coluna` holds `parte`.
QList<QList<QVariant>> linhasDaParte(const QList<QList<QVariant>> &todas, int coluna, const QString &parte)
{
    QList<QList<QVariant>> linhas;
    for (const QList<QVariant> &linha : todas)
        if (codigo(linha.value(coluna)) == parte)
            linhas.append(linha);
    return linhas;
}

} // namespace

// The summary of every part at once: grouped by part and price table, in the summary's own
// order within each part (price tables of equal receipts by their number).
QStringList TF_RComissoesFaturamentoLiquidacao::resumoDoLoteSql(ui::BatchBurst::By por)
{
    const QString chave = QStringLiteral("z.") + colunaDaParte(por);
    QStringList sql = ven111::resumoColunasSql();
    sql += QStringList{
        QStringLiteral("      ,%1 parte_lote").arg(chave),
        QStringLiteral(" from ("),
    };
    QStringList detalhe = ven111::qRelatorioSql();
    detalhe.first().prepend(QLatin1Char(' '));
    sql += detalhe;
    sql += QStringList{
        QStringLiteral(" ) z group by %1, z.numero_tabela").arg(chave),
        QStringLiteral("     order by %1, sum(z.valor_recebido) desc, z.numero_tabela").arg(chave),
    };
    return sql;
}

std::vector<ui::BatchBurst::Part> TF_RComissoesFaturamentoLiquidacao::partesDoLote(ui::BatchBurst::By por)
{
    if (por == ui::BatchBurst::Whole)
        return {ui::BatchBurst::Part{QString(), edtRep->Value() != 0 ? lblRep->text() : QString(),
                                     Q_Relatorio->recordCount()}};

    // Every agent (team) the window would let the user choose, and every one the rows name.
    std::map<QString, ui::BatchBurst::Part> partes;
    const auto inclui = [&partes](const QString &codigo, const QString &nome) {
        if (codigo.isEmpty())
            return;
        ui::BatchBurst::Part &parte = partes[codigo];
        parte.code = codigo;
        if (parte.name.isEmpty())
            parte.name = nome;
    };
    const bool equipesDigitadas = !mmEquipe->toPlainText().trimmed().isEmpty();
    if (por == ui::BatchBurst::PerAgent && edtRep->Value() != 0) {
        inclui(codigo(edtRep->Value()), lblRep->text());
    } else if (por == ui::BatchBurst::PerTeam && equipesDigitadas) {
        for (const QString &linha : mmEquipe->toPlainText().split(QLatin1Char('\n')))
            inclui(linha.trimmed(), QString());
    }
    const bool daLista = por == ui::BatchBurst::PerAgent ? edtRep->Value() == 0 : true;
    if (daLista) {
        db::Query lista;
        lista.setDatabaseName(QStringLiteral("Data_Base"));
        lista.setSql(por == ui::BatchBurst::PerAgent ? ven111::agentesLookupSql(equipesDigitadas)
                                                     : ven111::equipesLookupSql());
        lista.open();
        const QString coluna =
            por == ui::BatchBurst::PerAgent ? QStringLiteral("Razão Social") : QStringLiteral("Descricao");
        for (lista.first(); !lista.eof(); lista.next()) {
            const QString c = codigo(lista.field(0).value());
            // Typed teams narrow the list to themselves; their names come from it.
            if (por == ui::BatchBurst::PerTeam && equipesDigitadas) {
                if (partes.count(c))
                    partes[c].name = lista.fieldByName(coluna).asString();
                continue;
            }
            inclui(c, lista.fieldByName(coluna).asString());
        }
    }
    const int coluna = Q_Relatorio->fieldByName(colunaDaParte(por)).index();
    const int nome = Q_Relatorio
                         ->fieldByName(por == ui::BatchBurst::PerAgent ? QStringLiteral("agente")
                                                                       : QStringLiteral("equipe"))
                         .index();
    for (int linha = 0; linha < Q_Relatorio->recordCount(); ++linha) {
        const QString c = codigo(Q_Relatorio->valueAt(linha, coluna));
        QString n = Q_Relatorio->valueAt(linha, nome).toString();
        // The agent's column reads "code name".
        if (por == ui::BatchBurst::PerAgent && n.startsWith(c + QLatin1Char(' ')))
            n = n.mid(c.size() + 1);
        inclui(c, n);
        ++partes[c].rows;
    }
    std::vector<ui::BatchBurst::Part> lista;
    for (auto &[c, parte] : partes)
        lista.push_back(parte);
    std::sort(lista.begin(), lista.end(), [](const ui::BatchBurst::Part &a, const ui::BatchBurst::Part &b) {
        return antes(a.code, b.code);
    });
    return lista;
}

void TF_RComissoesFaturamentoLiquidacao::imprimeLote(ui::BatchBurst::By por,
                                                     const std::vector<ui::BatchBurst::Part> &partes)
{
    const QList<QList<QVariant>> detalhe = Q_Relatorio->cachedRows();
    const QList<QList<QVariant>> resumo = QResumo->cachedRows();
    const int comissao = Q_Relatorio->fieldByName(QStringLiteral("valor_comissao")).index();
    const int colunaDetalhe =
        por == ui::BatchBurst::Whole ? -1 : Q_Relatorio->fieldByName(colunaDaParte(por)).index();
    const int colunaResumo =
        por == ui::BatchBurst::Whole ? -1 : QResumo->fieldByName(QStringLiteral("parte_lote")).index();

    // The filters as the batch gave them, once every part is done.
    const double agente = edtRep->Value();
    const QString nomeAgente = lblRep->text();
    const QString equipes = v_equipes_cabecalho;
    const auto volta = qScopeGuard([&] {
        edtRep->setValue(agente);
        lblRep->setText(nomeAgente);
        v_equipes_cabecalho = equipes;
        ppLayout.ppEquipes->setCaption(equipes);
    });

    for (const ui::BatchBurst::Part &parte : partes) {
        if (core::Progress::allCancelled())
            throw core::Cancelled();
        const ui::BatchBurst::Files arquivos = ui::BatchBurst::begin(parte);
        if (arquivos.pdf.isEmpty() && arquivos.xlsx.isEmpty())
            continue;
        ui::BatchBurst::Outcome resultado;
        try {
            if (por != ui::BatchBurst::Whole) {
                Q_Relatorio->replaceRows(linhasDaParte(detalhe, colunaDetalhe, parte.code));
                QResumo->replaceRows(linhasDaParte(resumo, colunaResumo, parte.code));
            }
            // The header a run with this agent or team chosen prints.
            if (por == ui::BatchBurst::PerAgent) {
                edtRep->setValue(parte.code.toDouble());
                lblRep->setText(parte.name);
            } else if (por == ui::BatchBurst::PerTeam) {
                v_equipes_cabecalho = parte.code;
                ppLayout.ppEquipes->setCaption(parte.code);
            }
            core::Sum total;
            for (int linha = 0; linha < Q_Relatorio->recordCount(); ++linha)
                total.add(Q_Relatorio->valueAt(linha, comissao).toDouble());
            resultado.commission = total.value();
            if (!arquivos.xlsx.isEmpty())
                m_planilha->writeInPlace(arquivos.xlsx);
            if (!arquivos.pdf.isEmpty()) {
                const std::shared_ptr<const report::PageList> paginas = m_relatorio->generate();
                resultado.pages = paginas->pageCount();
                // In place: the host's private file keeps its name, mode and lock.
                QFile pdf(arquivos.pdf);
                if (!pdf.open(QIODevice::ReadWrite | QIODevice::Truncate) ||
                    !report::PdfDevice::paint(*paginas, pdf))
                    throw core::Error(pdf.errorString());
                report::PdfOutline::append(pdf, *paginas);
                if (!pdf.flush() || pdf.error() != QFileDevice::NoError)
                    throw core::Error(pdf.errorString());
                pdf.close();
            }
        } catch (const core::Cancelled &) {
            // Stopped (Cancelar, a signal to the batch): no part after this one is written.
            throw;
        } catch (const std::exception &e) {
            resultado.failure = ui::exceptionMessage(e);
        }
        ui::BatchBurst::done(parte, resultado);
    }
    if (por != ui::BatchBurst::Whole) {
        Q_Relatorio->replaceRows(detalhe);
        QResumo->replaceRows(resumo);
    }
}
