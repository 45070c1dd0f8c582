// SPDX-License-Identifier: MIT
// The drill-down of report VEN111: every figure of the preview opens the "Detalhe" window with
// the invoice items and the current-account entries the report summed for it, on the report's
// own fixture, whose figures are worked out by hand (ven111fixture.h).
#include "DetalheRelatorio.h"
#include "U_Datamodule_Library.h"
#include "U_Detalhe.h"
#include "U_Preview.h"
#include "U_RComissoesFaturamentoLiquidacao.h"
#include "erpfixture.h"
#include "passthroughconnection.h"
#include "ven111detalhe.h"
#include "ven111fixture.h"
#include "ven111statements.h"
#include "workbookreader.h"

#include "NumEdit.h"
#include "core/floatformat.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "db/session.h"
#include "report/linkcursor.h"
#include "report/pagelist.h"
#include "report/printerdevice.h"
#include "report/report.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"
#include "ui/widgets/dateedit.h"
#include "ui/widgets/speedbutton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>
#include <map>

namespace {

const QStringList faturados = {"QUANTIDADE_FATURADO", "PESO_FATURADO", "VALOR_FATURADO"};
const QStringList recebidos = {"QUANTIDADE_RECEBIDO", "PESO_RECEBIDO", "VALOR_RECEBIDO", "VALOR_COMISSAO"};

// A figure the report printed: where, from which band and component, what, and for what.
struct Figura
{
    int pagina;
    int item;
    QString fonte;
    QString texto;
    report::PageLink link;
};

QList<Figura> figurasDe(const report::PageList &pages)
{
    QList<Figura> out;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const report::Page page = pages.page(p);
        for (size_t i = 0; i < page.items.size(); ++i) {
            const report::PageItem &item = page.items[i];
            if (const report::PageLink *link = page.linkOf(item);
                link && item.kind == report::PageItem::Kind::Text)
                out.append({p, int(i), pages.source(item.source), item.text, *link});
        }
    }
    return out;
}

// The measure a figure shows ("VALOR_FATURADO"...), from its component's name; empty for the
// rest (names, rates, table numbers).
QString medida(const QString &fonte)
{
    const QString component = fonte.section('/', 1);
    if (component == "ppDBCalcTotalRecebido")
        return "VALOR_RECEBIDO";
    if (component == "ppDBCalcTotalComissao")
        return "VALOR_COMISSAO";
    static const QRegularExpression prefix("^pp(DBText|DBCalcAgente|DBCalcEquipe|DBCalcTotal)");
    const QRegularExpressionMatch m = prefix.match(component);
    const QString field = m.hasMatch() ? component.mid(m.capturedLength()) : QString();
    return faturados.contains(field) || recebidos.contains(field) ? field : QString();
}

int colunaDe(const TDetalheModelo &modelo, const QString &campo)
{
    for (int c = 0; c < modelo.columnCount(); ++c)
        if (modelo.colunas().at(c).campo == campo)
            return c;
    return -1;
}

// The rows of a list as "cell|cell|..." of the given columns.
QStringList linhas(const TDetalheModelo &modelo, const QStringList &campos)
{
    QStringList out;
    for (int r = 0; r < modelo.rowCount(); ++r) {
        QStringList cells;
        for (const QString &campo : campos)
            cells << modelo.texto(r, colunaDe(modelo, campo));
        out << cells.join('|');
    }
    return out;
}

const QStringList camposFaturado = {"PEDIDO", "PRODUTO", "VALOR_FATURADO"};
const QStringList camposRecebido = {"PEDIDO", "ITEM", "VALOR_RECEBIDO", "VALOR_COMISSAO"};

TF_Preview *shownPreview()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *preview = qobject_cast<TF_Preview *>(w); preview && preview->isVisible())
            return preview;
    return nullptr;
}

TF_Detalhe *shownDetalhe()
{
    for (QWidget *w : QApplication::allWidgets())
        if (auto *d = qobject_cast<TF_Detalhe *>(w); d && d->isVisible())
            return d;
    return nullptr;
}

void sendMouse(QWidget *widget, QEvent::Type type, const QPoint &at, Qt::MouseButton button = Qt::NoButton)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button), Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class tst_Ven111Detalhe : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyFigureAddsUpToTheCent_data();
    void everyFigureAddsUpToTheCent();
    void rowsByHand_data();
    void rowsByHand();
    void userWhoMayNotSeeATeamGetsNoneOfItsRows();
    void reversalShowsEveryEntryAndAZeroTotal();
    void onlyFiguresOpen();
    void previewOpensTheFigureAndComesBackAsItWas();
    void hoverMarksTheFigure();
    void sortsByAnyColumnTitle();
    void searchesEveryCell();
    void exportsNumbersAsNumbers();
    void printsThroughTheEngine();
    void captionsInTheActiveLanguage();
    void firstRowsThenTotalsThenTheRest_data();
    void firstRowsThenTotalsThenTheRest();
    void sortFindExportAndPrintTakeEveryRow();
    void voltarStopsReadingTheRest();
    void aSecondWindowStopsTheFirstsReading();
    void aConnectionBoundToItsThreadReadsEverythingThere();
    void aFailureWhileReadingTheRestIsShown();

private:
    void run(const QString &teams = QString(), QDate first = QDate(2026, 11, 1),
             QDate last = QDate(2026, 11, 30), std::function<void(TF_Preview *)> naVisualizacao = {});
    std::shared_ptr<const report::PageList> pages() { return m_form->ppRelatorio->generate(); }
    // The window for `figura`, filled as a click fills it but not shown.
    std::unique_ptr<TF_Detalhe> detalhe(const Figura &figura);
    Figura figura(const QString &fonte, int vez = 0);
    // The window for `figura` read in two steps: its first row, the rest while it is in use.
    std::unique_ptr<TF_Detalhe> detalheAosPoucos(const Figura &figura);
    // The report run in a window opened on `sessao` from the start, as the host would open it;
    // the guard unregisters the session (the next test's init() takes the manager's again).
    [[nodiscard]] QScopeGuard<std::function<void()>> relatorioSobre(std::shared_ptr<db::Connection> sessao);

    ErpFixture m_erp;
    db::ConnectionHandle m_gerente = nullptr;
    db::ConnectionHandle m_erro = nullptr;
    std::unique_ptr<ui::Application> m_application;
    std::unique_ptr<TDataModule_Library> m_data;
    std::unique_ptr<TF_RComissoesFaturamentoLiquidacao> m_form;
    QStringList m_exceptions;
    WorkbookReader m_reader;
};

void tst_Ven111Detalhe::initTestCase()
{
    report::PrinterDevice::install(); // as the module does when it loads
    ui::MessageDialog::setNonInteractive(true);
    m_erp.admin(ven111Fixture);
    m_gerente = m_erp.openSession("GERENTE");
    m_erro = m_erp.openSession("ERRO");
    for (db::ConnectionHandle h : {m_gerente, m_erro})
        ErpFixture::rows(m_erp.connection(h), "BEGIN KAVRA.PKG_KAVRA.SET_EMPRESA(1); END;");
    m_application = std::make_unique<ui::Application>();
    m_application->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << QString::fromUtf8(error.what()); });
    m_data = std::make_unique<TDataModule_Library>();
    // The module's global, whose language switch the windows follow.
    DataModule_Library = m_data.get();
    report::PrinterDevice::setDialogHook(
        [](QPrinter &, const report::PrinterDevice::DialogRequest &) { return false; });
}

void tst_Ven111Detalhe::cleanupTestCase()
{
    DataModule_Library = nullptr;
}

void tst_Ven111Detalhe::init()
{
    m_data->Database1->setHandle(m_gerente);
    ui::MessageDialog::clearRecords();
    m_exceptions.clear();
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
}

void tst_Ven111Detalhe::cleanup()
{
    m_form.reset();
    QCOMPARE(m_exceptions, QStringList());
}

void tst_Ven111Detalhe::run(const QString &teams, QDate first, QDate last,
                            std::function<void(TF_Preview *)> naVisualizacao)
{
    m_form->mmEquipe->setPlainText(teams);
    m_form->edtDataFatIni->setDate(first);
    m_form->edtDataFatFim->setDate(last);
    QTimer::singleShot(0, m_form.get(), [naVisualizacao] {
        TF_Preview *preview = shownPreview();
        if (!preview)
            return;
        if (naVisualizacao) {
            preview->NumEdit1Enter(preview->NumEdit1);
            naVisualizacao(preview);
        }
        preview->close();
    });
    m_form->B_Visualiza->click();
}

Figura tst_Ven111Detalhe::figura(const QString &fonte, int vez)
{
    for (const Figura &f : figurasDe(*pages()))
        if (f.fonte == fonte && vez-- == 0)
            return f;
    qFatal("no figure %s", qPrintable(fonte));
}

std::unique_ptr<TF_Detalhe> tst_Ven111Detalhe::detalhe(const Figura &figura)
{
    const auto chaves = ven111::chavesDaFigura(figura.link, m_form->ppLayout);
    if (!chaves)
        return nullptr;
    // As the preview opens it: the window reads the statements itself.
    ven111::ConsultasDetalhe consultas(*m_form->Q_Relatorio, *chaves);
    auto janela = std::make_unique<TF_Detalhe>();
    janela->Carrega(chaves->descricao + QStringLiteral(" — ") + figura.texto, consultas.secoes());
    return janela;
}

std::unique_ptr<TF_Detalhe> tst_Ven111Detalhe::detalheAosPoucos(const Figura &figura)
{
    const int antes = TF_Detalhe::primeirasLinhas();
    TF_Detalhe::setPrimeirasLinhas(1);
    const auto volta = qScopeGuard([antes] { TF_Detalhe::setPrimeirasLinhas(antes); });
    return detalhe(figura);
}

QScopeGuard<std::function<void()>> tst_Ven111Detalhe::relatorioSobre(std::shared_ptr<db::Connection> sessao)
{
    const db::ConnectionHandle handle = db::Session::defaultSession().registerConnection(std::move(sessao));
    m_data->Database1->setHandle(handle);
    m_form = std::make_unique<TF_RComissoesFaturamentoLiquidacao>();
    m_form->show();
    run();
    return QScopeGuard<std::function<void()>>(
        [handle] { db::Session::defaultSession().unregisterConnection(handle); });
}

void tst_Ven111Detalhe::everyFigureAddsUpToTheCent_data()
{
    QTest::addColumn<QString>("teams");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("November, every team") << QString() << QDate(2026, 11, 1) << QDate(2026, 11, 30);
    QTest::newRow("November, team 9 listed") << "9" << QDate(2026, 11, 1) << QDate(2026, 11, 30);
    QTest::newRow("December, with a reversal") << QString() << QDate(2026, 12, 1) << QDate(2026, 12, 31);
}

// Each figure of each kind (a line, an agent's and a team's subtotal, a price table of the
// summary, the grand total) against the total of its column in the window opened for it.
void tst_Ven111Detalhe::everyFigureAddsUpToTheCent()
{
    QFETCH(QString, teams);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    run(teams, first, last);
    std::map<QString, int> porBanda;
    std::map<quint32, std::shared_ptr<TF_Detalhe>> janelas; // by link
    for (const Figura &f : figurasDe(*pages())) {
        const QString campo = medida(f.fonte);
        if (campo.isEmpty())
            continue;
        auto &janela = janelas[f.link.id];
        if (!janela)
            janela = detalhe(f);
        QVERIFY2(janela, qPrintable(f.fonte));
        const TDetalheModelo &m = *janela->modelo(faturados.contains(campo) ? 0 : 1);
        QCOMPARE(m.textoTotal(colunaDe(m, campo)) + " " + f.fonte, f.texto + " " + f.fonte);
        ++porBanda[f.link.band];
    }
    for (const char *banda : {"detail", "groupFooter[ppGroup1]", "resumo", "totalGeral"})
        QVERIFY2(porBanda[QString::fromLatin1(banda)] >= 7, banda);
    if (teams.isEmpty() && first.month() == 11)
        QCOMPARE(porBanda["groupFooter[ppGroup2]"], 7); // Ana's only
}

void tst_Ven111Detalhe::rowsByHand_data()
{
    QTest::addColumn<QString>("fonte");
    QTest::addColumn<int>("vez");
    QTest::addColumn<QString>("descricao");
    QTest::addColumn<QStringList>("faturado"); // order|product|value
    QTest::addColumn<QStringList>("recebido"); // order|item|value|commission

    QTest::newRow("a line") << "detail/ppDBTextVALOR_RECEBIDO" << 0
                            << "Equipe 9 Equipe Nove · Agente 201 Ana · Alíquota 2,00% · Tabela 1 — 400,00"
                            << QStringList{"1|Caixa|400,00"} << QStringList{"1|1|400,00|8,00"};
    QTest::newRow("an agent's subtotal") << "groupFooter[ppGroup2]/ppDBCalcAgenteVALOR_FATURADO" << 0
                                         << "Equipe 9 Equipe Nove · Agente 201 Ana — 600,00"
                                         << QStringList{"1|Caixa|400,00", "1|Granel|200,00"}
                                         << QStringList{"1|1|400,00|8,00", "1|2|200,00|6,00"};
    QTest::newRow("a team's subtotal")
        << "groupFooter[ppGroup1]/ppDBCalcEquipeVALOR_COMISSAO" << 0 << "Equipe 9 Equipe Nove — 19,00"
        << QStringList{"1|Caixa|400,00", "1|Granel|200,00", "2|Caixa|200,00"}
        << QStringList{"1|1|400,00|8,00", "1|2|200,00|6,00", "2|1|100,00|5,00"};
    // Carla's invoice is cancelled: her receipt alone.
    QTest::newRow("a team with nothing invoiced")
        << "groupFooter[ppGroup1]/ppDBCalcEquipeVALOR_RECEBIDO" << 1 << "Equipe 10 Equipe Dez — 500,00"
        << QStringList() << QStringList{"3|1|500,00|11,00"};
    // Table 2 is the summary's first line (the most received); Ana's bulk item is on it.
    QTest::newRow("a price table of the summary")
        << "resumo/ppDBTextVALOR_RECEBIDO" << 0 << "Tabela 2 — 700,00" << QStringList{"1|Granel|200,00"}
        << QStringList{"1|2|200,00|6,00", "3|1|500,00|11,00"};
    QTest::newRow("the grand total") << "totalGeral/ppDBCalcTotalComissao" << 0 << "Total Geral — 30,00"
                                     << QStringList{"1|Caixa|400,00", "1|Granel|200,00", "2|Caixa|200,00"}
                                     << QStringList{"1|1|400,00|8,00", "1|2|200,00|6,00", "2|1|100,00|5,00",
                                                    "3|1|500,00|11,00"};
}

void tst_Ven111Detalhe::rowsByHand()
{
    QFETCH(QString, fonte);
    QFETCH(int, vez);
    QFETCH(QString, descricao);
    QFETCH(QStringList, faturado);
    QFETCH(QStringList, recebido);
    run();
    const std::unique_ptr<TF_Detalhe> janela = detalhe(figura(fonte, vez));
    QVERIFY(janela);
    QCOMPARE(janela->descricao(), descricao);
    QCOMPARE(janela->L_Descricao->text(), descricao);
    QCOMPARE(linhas(*janela->modelo(0), camposFaturado), faturado);
    QCOMPARE(linhas(*janela->modelo(1), camposRecebido), recebido);
}

// The same figure drilled in the session of a user who does not have its team (ERRO sees only
// team X1): nothing of it, on either side; what he may see of the whole is his team alone.
void tst_Ven111Detalhe::userWhoMayNotSeeATeamGetsNoneOfItsRows()
{
    run();
    const Figura equipe9 = figura("groupFooter[ppGroup1]/ppDBCalcEquipeVALOR_RECEBIDO", 0);
    const Figura total = figura("totalGeral/ppDBCalcTotalRecebido");
    m_data->Database1->setHandle(m_erro);
    const std::unique_ptr<TF_Detalhe> nada = detalhe(equipe9);
    QCOMPARE(nada->modelo(0)->rowCount(), 0);
    QCOMPARE(nada->modelo(1)->rowCount(), 0);
    QCOMPARE(nada->modelo(1)->textoTotal(colunaDe(*nada->modelo(1), "VALOR_RECEBIDO")),
             QStringLiteral("0,00"));
    const std::unique_ptr<TF_Detalhe> tudo = detalhe(total);
    QCOMPARE(linhas(*tudo->modelo(0), {"CODIGO_EQUIPE_VENDA", "PEDIDO", "VALOR_FATURADO"}),
             QStringList{"X1|4|50,00"});
    QCOMPARE(tudo->modelo(1)->rowCount(), 0);
}

// December: Ana's 0,10 and 0,20 on table 3 and their reversal. The line shows nothing received;
// the window shows the three entries, which add up to exactly that.
void tst_Ven111Detalhe::reversalShowsEveryEntryAndAZeroTotal()
{
    run(QString(), QDate(2026, 12, 1), QDate(2026, 12, 31));
    const Figura linha = figura("detail/ppDBTextVALOR_RECEBIDO");
    QCOMPARE(linha.texto, QStringLiteral("0,00"));
    const std::unique_ptr<TF_Detalhe> janela = detalhe(linha);
    const TDetalheModelo &r = *janela->modelo(1);
    QCOMPARE(linhas(r, camposRecebido), QStringList({"5|1|0,10|0,01", "5|1|0,20|0,02", "5|1|-0,30|-0,02"}));
    QCOMPARE(r.textoTotal(colunaDe(r, "VALOR_RECEBIDO")), QStringLiteral("0,00"));
    QCOMPARE(r.textoTotal(colunaDe(r, "QUANTIDADE_RECEBIDO")), QStringLiteral("0,000"));
    QCOMPARE(r.textoTotal(colunaDe(r, "VALOR_COMISSAO")), QStringLiteral("0,01"));
    QVERIFY(janela->total(1)->text().contains(QStringLiteral("Valor: 0,00")));
    QCOMPARE(linhas(*janela->modelo(0), camposFaturado), QStringList{"5|Caixa|0,30"});
}

// The page header, the column titles and the summary's captions open nothing.
void tst_Ven111Detalhe::onlyFiguresOpen()
{
    run();
    int abrem = 0;
    for (const Figura &f : figurasDe(*pages())) {
        const bool pode = m_form->PodeDetalhar(f.link);
        abrem += pode;
        if (f.fonte.startsWith("header/") || f.fonte.startsWith("footer/") || f.fonte.startsWith("title/"))
            QVERIFY2(!pode, qPrintable(f.fonte));
        else if (!medida(f.fonte).isEmpty())
            QVERIFY2(pode, qPrintable(f.fonte));
    }
    QVERIFY(abrem > 40);
}

// A double-click on a figure of the preview opens the window over it; Esc returns to the
// preview at the same page, zoom and position. Then the keyboard: a click puts the cursor on
// a figure, Right moves it to the next one on the line, Enter opens that one, "Voltar" returns.
void tst_Ven111Detalhe::previewOpensTheFigureAndComesBackAsItWas()
{
    QStringList abertas;
    QString antes, depois, antesTeclado, depoisTeclado;
    run(QString(), QDate(2026, 11, 1), QDate(2026, 11, 30), [&](TF_Preview *preview) {
        report::Viewer *viewer = preview->ppViewer1;
        preview->AdrockComboBox1->setCurrentIndex(8); // 150%
        preview->AdrockComboBox1Change(preview->AdrockComboBox1);
        report::LinkCursor *cursor = preview->ppLinkCursor;
        QVERIFY(cursor->isActive());
        // Ana's first invoiced value, scrolled into view.
        int alvo = -1;
        const report::Page &page = cursor->page();
        for (size_t i = 0; i < page.items.size() && alvo < 0; ++i)
            if (page.items[i].text == QStringLiteral("400,00"))
                alvo = int(i);
        QVERIFY(alvo >= 0);
        QVERIFY(cursor->setCurrent(alvo));
        auto estado = [viewer] {
            return QStringLiteral("page %1 zoom %2 at %3,%4")
                .arg(viewer->absolutePageNo())
                .arg(viewer->effectiveZoom(), 0, 'f', 1)
                .arg(viewer->horizontalPosition())
                .arg(viewer->verticalPosition());
        };
        antes = estado();
        const auto fecha = [&abertas](bool comEsc) {
            TF_Detalhe *d = shownDetalhe();
            if (!d) {
                abertas << QStringLiteral("nothing shown");
                return;
            }
            abertas << d->descricao();
            if (comEsc)
                QTest::keyClick(d, Qt::Key_Escape);
            else
                d->B_Voltar->click();
        };
        QTimer::singleShot(0, preview, [fecha] { fecha(true); });
        const QPoint ponto = cursor->itemRect(alvo).center();
        sendMouse(viewer->viewport(), QEvent::MouseButtonPress, ponto, Qt::LeftButton);
        sendMouse(viewer->viewport(), QEvent::MouseButtonRelease, ponto, Qt::LeftButton);
        sendMouse(viewer->viewport(), QEvent::MouseButtonDblClick, ponto, Qt::LeftButton);
        QVERIFY(!shownDetalhe());
        depois = estado();

        QTimer::singleShot(0, preview, [fecha] { fecha(false); });
        QTest::keyClick(viewer, Qt::Key_Right);
        antesTeclado = estado();
        QTest::keyClick(viewer, Qt::Key_Return);
        depoisTeclado = estado();
    });
    QCOMPARE(abertas,
             QStringList({"Equipe 9 Equipe Nove · Agente 201 Ana · Alíquota 2,00% · Tabela 1 — 400,00",
                          "Equipe 9 Equipe Nove · Agente 201 Ana · Alíquota 2,00% · Tabela 1 — 10,000"}));
    QVERIFY(antes.contains("zoom 150"));
    QCOMPARE(depois, antes);
    QCOMPARE(depoisTeclado, antesTeclado);
}

void tst_Ven111Detalhe::hoverMarksTheFigure()
{
    run(QString(), QDate(2026, 11, 1), QDate(2026, 11, 30), [](TF_Preview *preview) {
        report::LinkCursor *cursor = preview->ppLinkCursor;
        QWidget *viewport = preview->ppViewer1->viewport();
        int figura = -1, cabecalho = -1;
        const report::Page &page = cursor->page();
        for (size_t i = 0; i < page.items.size(); ++i) {
            if (page.items[i].text == QStringLiteral("400,00") && figura < 0)
                figura = int(i);
            if (page.items[i].text == QStringLiteral("Empresa:"))
                cabecalho = int(i);
        }
        QVERIFY(figura >= 0 && cabecalho >= 0);
        QVERIFY(cursor->setCurrent(figura));
        sendMouse(viewport, QEvent::MouseMove, cursor->itemRect(figura).center());
        QCOMPARE(cursor->hovered(), figura);
        QCOMPARE(viewport->cursor().shape(), Qt::PointingHandCursor);
        // The page header opens nothing: neither marked nor a hand.
        preview->ppViewer1->setVerticalPosition(0);
        sendMouse(viewport, QEvent::MouseMove, cursor->itemRect(cabecalho).center());
        QCOMPARE(cursor->hovered(), -1);
        QCOMPARE(viewport->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(cursor->figureAt(cursor->itemRect(cabecalho).center()), -1);
    });
}

void tst_Ven111Detalhe::sortsByAnyColumnTitle()
{
    run();
    const std::unique_ptr<TF_Detalhe> janela = detalhe(figura("totalGeral/ppDBCalcTotalRecebido"));
    janela->show();
    QTableView *grade = janela->grade(1);
    const TDetalheModelo &m = *janela->modelo(1);
    // The statement's order first.
    QCOMPARE(linhas(m, {"VALOR_RECEBIDO"}), QStringList({"400,00", "200,00", "100,00", "500,00"}));
    QHeaderView *titulos = grade->horizontalHeader();
    const int valor = colunaDe(m, "VALOR_RECEBIDO");
    const QPoint noTitulo(titulos->sectionViewportPosition(valor) + titulos->sectionSize(valor) / 2,
                          titulos->height() / 2);
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, noTitulo);
    QCOMPARE(linhas(m, {"VALOR_RECEBIDO"}), QStringList({"100,00", "200,00", "400,00", "500,00"}));
    QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {}, noTitulo);
    QCOMPARE(linhas(m, {"VALOR_RECEBIDO"}), QStringList({"500,00", "400,00", "200,00", "100,00"}));
    // Numbers sort as numbers, texts as texts; the total does not move.
    grade->sortByColumn(colunaDe(m, "AGENTE"), Qt::AscendingOrder);
    QCOMPARE(linhas(m, {"AGENTE", "VALOR_RECEBIDO"}),
             QStringList({"201 Ana|400,00", "201 Ana|200,00", "202 Bruno|100,00", "203 Carla|500,00"}));
    QCOMPARE(m.textoTotal(valor), QStringLiteral("1.200,00"));
}

void tst_Ven111Detalhe::searchesEveryCell()
{
    run();
    const std::unique_ptr<TF_Detalhe> janela = detalhe(figura("totalGeral/ppDBCalcTotalRecebido"));
    janela->show();
    QTest::keyClick(janela.get(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(janela->focusWidget(), janela->edtProcura);
    // Letter case ignored; the cells in reading order, the lists one after the other.
    QTest::keyClicks(janela->edtProcura, QStringLiteral("GRANEL"));
    QTest::keyClick(janela->edtProcura, Qt::Key_Return);
    auto onde = [&janela] {
        for (int s = 0; s < janela->secoes(); ++s) {
            const QModelIndex i = janela->grade(s)->currentIndex();
            if (i.isValid() && janela->grade(s)->selectionModel()->isSelected(i))
                return QStringLiteral("%1:%2:%3")
                    .arg(s)
                    .arg(i.row())
                    .arg(janela->modelo(s)->texto(i.row(), i.column()));
        }
        return QStringLiteral("none");
    };
    QCOMPARE(onde(), QStringLiteral("0:1:Granel"));
    QTest::keyClick(janela->edtProcura, Qt::Key_F3);
    QCOMPARE(onde(), QStringLiteral("1:1:Granel"));
    QTest::keyClick(janela->edtProcura, Qt::Key_F3);
    QCOMPARE(onde(), QStringLiteral("0:1:Granel")); // round again
    QTest::keyClick(janela->edtProcura, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(onde(), QStringLiteral("1:1:Granel"));
    // Accents ignored too: "Agente" in a description, "Ação" in a name.
    QVERIFY(janela->procura(QStringLiteral("cárlá")));
    QCOMPARE(onde(), QStringLiteral("1:3:203 Carla"));
    // Letter case and whole words when ticked, as in the preview's find bar.
    janela->cbMaiusculas->setChecked(true);
    QVERIFY(!janela->procura(QStringLiteral("granel")));
    QVERIFY(janela->procura(QStringLiteral("Granel")));
    janela->cbMaiusculas->setChecked(false);
    janela->cbPalavraInteira->setChecked(true);
    QVERIFY(!janela->procura(QStringLiteral("gran")));
    QVERIFY(janela->procura(QStringLiteral("carla")));
    janela->edtProcura->setText(QStringLiteral("nada disso"));
    QTest::keyClick(janela->edtProcura, Qt::Key_Return);
    QCOMPARE(janela->L_Status->text(), QStringLiteral("Não encontrado: \"nada disso\""));
    QCOMPARE(onde(), QStringLiteral("1:3:203 Carla"));
}

void tst_Ven111Detalhe::exportsNumbersAsNumbers()
{
    REQUIRE_READER();
    run();
    const std::unique_ptr<TF_Detalhe> janela =
        detalhe(figura("groupFooter[ppGroup2]/ppDBCalcAgenteVALOR_FATURADO"));
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath("detalhe.xlsx");
    janela->exportaPlanilha(caminho);
    QString erro;
    const QJsonObject book = m_reader.read(caminho, &erro);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
    QCOMPARE(WorkbookReader::sheetNames(book), QStringList({"Faturado", "Recebido"}));
    const QJsonObject faturado = WorkbookReader::cells(book, 0);
    compareCell(faturado, "A1", "s", "Equipe");
    compareCell(faturado, "J1", "s", "Valor");
    compareCell(faturado, "C2", "n", 1.0);   // the order
    compareCell(faturado, "J2", "n", 400.0); // Ana's box
    compareCell(faturado, "J3", "n", 200.0);
    compareCell(faturado, "A4", "s", "Total");
    compareCell(faturado, "J4", "n", 600.0);
    const QJsonObject recebido = WorkbookReader::cells(book, 1);
    compareCell(recebido, "K1", "s", "Comissão");
    compareCell(recebido, "K4", "n", 14.0);
}

void tst_Ven111Detalhe::printsThroughTheEngine()
{
    run();
    const std::unique_ptr<TF_Detalhe> janela = detalhe(figura("totalGeral/ppDBCalcTotalRecebido"));
    janela->grade(1)->sortByColumn(colunaDe(*janela->modelo(1), "VALOR_RECEBIDO"), Qt::DescendingOrder);
    const std::unique_ptr<TDetalheRelatorio> relatorio = janela->relatorio();
    const auto paginas = relatorio->report().generate();
    QStringList textos;
    for (int p = 0; p < paginas->pageCount(); ++p)
        for (const report::PageItem &item : paginas->page(p).items)
            if (item.kind == report::PageItem::Kind::Text)
                textos << item.text;
    QCOMPARE(textos.mid(0, 2), QStringList({"Detalhe", "Total Geral — 1.200,00"}));
    for (const char *t :
         {"Faturado — itens das notas fiscais", "Recebido — lançamentos da conta corrente do agente",
          "Comissão", "Total", "800,00", "1.200,00", "30,00", "Página 1 de 1"})
        QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
    // The received entries in the order shown: the largest first.
    const qsizetype a = textos.indexOf("500,00"), b = textos.indexOf("100,00");
    QVERIFY(a >= 0 && b > a);
    // And on the printer, whose dialog nobody answers here.
    janela->B_Imprime->click();
}

void tst_Ven111Detalhe::captionsInTheActiveLanguage()
{
    run();
    const Figura total = figura("totalGeral/ppDBCalcTotalRecebido");
    m_data->siLangDispatcher_Main->setActiveLanguage(3);
    const auto volta = qScopeGuard([this] { m_data->siLangDispatcher_Main->setActiveLanguage(1); });
    const std::unique_ptr<TF_Detalhe> janela = detalhe(total);
    QCOMPARE(janela->windowTitle(), QStringLiteral("Detail"));
    QCOMPARE(janela->B_Voltar->text(), QStringLiteral("&Back"));
    QCOMPARE(janela->L_Procura->text(), QStringLiteral("Find:"));
    QCOMPARE(janela->cbMaiusculas->text(), QStringLiteral("Match case"));
    QCOMPARE(janela->descricao(), QStringLiteral("Grand Total — 1.200,00"));
    QCOMPARE(janela->modelo(1)->headerData(colunaDe(*janela->modelo(1), "VALOR_COMISSAO"), Qt::Horizontal),
             QVariant(QStringLiteral("Commission")));
    m_data->siLangDispatcher_Main->setActiveLanguage(2);
    QCOMPARE(janela->B_Voltar->text(), QStringLiteral("&Volver"));
}

void tst_Ven111Detalhe::firstRowsThenTotalsThenTheRest_data()
{
    QTest::addColumn<QString>("fonte");
    QTest::addColumn<int>("vez");
    QTest::addColumn<QDate>("first");
    QTest::newRow("the grand total") << "totalGeral/ppDBCalcTotalRecebido" << 0 << QDate(2026, 11, 1);
    QTest::newRow("a team's subtotal")
        << "groupFooter[ppGroup1]/ppDBCalcEquipeVALOR_COMISSAO" << 0 << QDate(2026, 11, 1);
    QTest::newRow("a price table") << "resumo/ppDBTextVALOR_RECEBIDO" << 0 << QDate(2026, 11, 1);
    QTest::newRow("a line with a reversal") << "detail/ppDBTextVALOR_RECEBIDO" << 0 << QDate(2026, 12, 1);
}

// The window read in two steps, one row first: its totals come before the rest of the rows, and
// they are the sums of every row, to the cent, as the window read in one step shows them; then
// the rows are those of the window read in one step, in the same order.
void tst_Ven111Detalhe::firstRowsThenTotalsThenTheRest()
{
    QFETCH(QString, fonte);
    QFETCH(int, vez);
    QFETCH(QDate, first);
    run(QString(), first, first.addMonths(1).addDays(-1));
    const Figura f = figura(fonte, vez);
    const std::unique_ptr<TF_Detalhe> inteira = detalhe(f);
    QVERIFY(inteira->completo());
    const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(f);
    int aosPoucos = 0;
    for (int s = 0; s < 2; ++s) {
        const TDetalheModelo &todas = *inteira->modelo(s);
        TDetalheModelo &m = *janela->modelo(s);
        const QString lista = QStringLiteral("list %1").arg(s);
        if (todas.rowCount() <= 1) {
            QVERIFY2(m.completo(), qPrintable(lista));
            continue;
        }
        ++aosPoucos;
        QCOMPARE(m.rowCount(), 1);
        QVERIFY(!m.completo());
        QVERIFY(!m.temTotais());
        QCOMPARE(m.linhasNoTotal(), -1);
        // The first row is the list's first.
        QCOMPARE(
            linhas(m, todas.colunas().at(2).campo == "PEDIDO" ? camposRecebido : camposFaturado).value(0),
            linhas(todas, todas.colunas().at(2).campo == "PEDIDO" ? camposRecebido : camposFaturado)
                .value(0));
        // Nothing summed yet: neither a wrong figure nor a partial one.
        QVERIFY(janela->total(s)->text().contains(QStringLiteral("…")));
        QVERIFY(!janela->total(s)->text().contains(QStringLiteral("0,00")));
        QVERIFY(janela->L_Status->text().contains(QStringLiteral(": 1 de …")));
        QVERIFY(janela->L_Status->text().contains(QStringLiteral("lendo as demais linhas")));
        // What the window shows at the moment the totals come.
        connect(&m, &TDetalheModelo::totaisProntos, janela.get(), [&m, lista, &janela, s] {
            if (m.property("vistos").isValid())
                return;
            QStringList vistos = {QString::number(m.rowCount()), QString::number(m.linhasNoTotal())};
            for (int c = 0; c < m.columnCount(); ++c)
                vistos << m.textoTotal(c);
            vistos << janela->total(s)->text();
            m.setProperty("vistos", vistos);
        });
    }
    QVERIFY(aosPoucos > 0);
    QTRY_VERIFY(janela->completo());
    for (int s = 0; s < 2; ++s) {
        const TDetalheModelo &todas = *inteira->modelo(s);
        const TDetalheModelo &m = *janela->modelo(s);
        QCOMPARE(linhas(m, {"PEDIDO", "PRODUTO"}), linhas(todas, {"PEDIDO", "PRODUTO"}));
        QCOMPARE(linhas(m, s == 0 ? camposFaturado : camposRecebido),
                 linhas(todas, s == 0 ? camposFaturado : camposRecebido));
        QCOMPARE(janela->total(s)->text(), inteira->total(s)->text());
        const QStringList vistos = m.property("vistos").toStringList();
        if (todas.rowCount() <= 1)
            continue;
        // The totals came while one row was shown, and told how many there are.
        QStringList esperados = {QStringLiteral("1"), QString::number(todas.rowCount())};
        for (int c = 0; c < m.columnCount(); ++c) {
            // The sum of every row, as the window read in one step shows it.
            esperados << (m.colunas().at(c).soma
                              ? core::formatFloat(m.colunas().at(c).formato, m.somaDasLinhas(c))
                              : QString());
            QCOMPARE(m.textoTotal(c), todas.textoTotal(c));
        }
        esperados << inteira->total(s)->text();
        QCOMPARE(vistos, esperados);
    }
    QCOMPARE(janela->L_Status->text(), inteira->L_Status->text());
    // The figure itself, to the cent.
    const QString campo = medida(f.fonte);
    const TDetalheModelo &m = *janela->modelo(faturados.contains(campo) ? 0 : 1);
    QCOMPARE(m.textoTotal(colunaDe(m, campo)), f.texto);
}

// Sorting, the search, the workbook and the printout, asked for while only the first row is
// there: each takes every row.
void tst_Ven111Detalhe::sortFindExportAndPrintTakeEveryRow()
{
    REQUIRE_READER();
    run();
    const Figura total = figura("totalGeral/ppDBCalcTotalRecebido");
    {
        const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(total);
        janela->show();
        const TDetalheModelo &m = *janela->modelo(1);
        QCOMPARE(m.rowCount(), 1);
        QHeaderView *titulos = janela->grade(1)->horizontalHeader();
        const int valor = colunaDe(m, "VALOR_RECEBIDO");
        QTest::mouseClick(titulos->viewport(), Qt::LeftButton, {},
                          QPoint(titulos->sectionViewportPosition(valor) + titulos->sectionSize(valor) / 2,
                                 titulos->height() / 2));
        QCOMPARE(linhas(m, {"VALOR_RECEBIDO"}), QStringList({"100,00", "200,00", "400,00", "500,00"}));
        QCOMPARE(titulos->sortIndicatorSection(), valor);
    }
    {
        // Carla's entry is the last row.
        const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(total);
        QVERIFY(janela->procura(QStringLiteral("cárlá")));
        const QModelIndex i = janela->grade(1)->currentIndex();
        QCOMPARE(i.row(), 3);
        QCOMPARE(janela->modelo(1)->texto(i.row(), i.column()), QStringLiteral("203 Carla"));
    }
    {
        const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(total);
        QTemporaryDir pasta;
        const QString caminho = pasta.filePath("detalhe.xlsx");
        janela->exportaPlanilha(caminho);
        QString erro;
        const QJsonObject book = m_reader.read(caminho, &erro);
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        const QJsonObject recebido = WorkbookReader::cells(book, 1);
        compareCell(recebido, "I2", "n", 400.0);
        compareCell(recebido, "I5", "n", 500.0); // Carla's
        compareCell(recebido, "A6", "s", "Total");
        compareCell(recebido, "I6", "n", 1200.0);
        compareCell(recebido, "K6", "n", 30.0);
        const QJsonObject faturado = WorkbookReader::cells(book, 0);
        compareCell(faturado, "J4", "n", 200.0);
        compareCell(faturado, "J5", "n", 800.0);
    }
    {
        const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(total);
        const std::unique_ptr<TDetalheRelatorio> relatorio = janela->relatorio();
        const auto paginas = relatorio->report().generate();
        QStringList textos;
        for (int p = 0; p < paginas->pageCount(); ++p)
            for (const report::PageItem &item : paginas->page(p).items)
                if (item.kind == report::PageItem::Kind::Text)
                    textos << item.text;
        for (const char *t : {"400,00", "200,00", "100,00", "500,00", "1.200,00", "800,00", "30,00"})
            QVERIFY2(textos.contains(QString::fromUtf8(t)), t);
        QCOMPARE(textos.count(QStringLiteral("203 Carla")), 1);
    }
}

// "Voltar" while the rest is being read: the window closes at once and nothing more reaches
// its lists; the next window reads everything.
void tst_Ven111Detalhe::voltarStopsReadingTheRest()
{
    run();
    const Figura total = figura("totalGeral/ppDBCalcTotalRecebido");
    const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(total);
    QTimer::singleShot(0, janela.get(), [&janela] { janela->B_Voltar->click(); });
    janela->Execute();
    QTest::qWait(50);
    QCOMPARE(janela->modelo(1)->rowCount(), 1);
    QVERIFY(!janela->completo());
    const std::unique_ptr<TF_Detalhe> outra = detalheAosPoucos(total);
    QTRY_VERIFY(outra->completo());
    QCOMPARE(outra->modelo(1)->rowCount(), 4);
}

// One statement at a time on the connection: a window opened while another's rest is still being
// read stops that reading first. The first window keeps its first row; asked for every row, it
// reads the rest again, in a snapshot of its own, with totals of those rows.
void tst_Ven111Detalhe::aSecondWindowStopsTheFirstsReading()
{
    run();
    const Figura total = figura("totalGeral/ppDBCalcTotalRecebido");
    const std::unique_ptr<TF_Detalhe> primeira = detalheAosPoucos(total);
    const std::unique_ptr<TF_Detalhe> segunda = detalheAosPoucos(total);
    QTRY_VERIFY(segunda->completo());
    QTest::qWait(20);
    QVERIFY(!primeira->completo());
    QCOMPARE(primeira->modelo(1)->rowCount(), 1);
    primeira->carregaTudo();
    QVERIFY(primeira->completo());
    for (int s = 0; s < 2; ++s) {
        const TDetalheModelo &m = *primeira->modelo(s);
        QCOMPARE(linhas(m, s == 0 ? camposFaturado : camposRecebido),
                 linhas(*segunda->modelo(s), s == 0 ? camposFaturado : camposRecebido));
        QCOMPARE(primeira->total(s)->text(), segunda->total(s)->text());
    }
    QCOMPARE(primeira->L_Status->text(), QStringLiteral("Faturado: 3    Recebido: 4"));
}

namespace {

// The report's session as a driver whose connections run only on the thread that opened them
// (Qt's QSQL drivers), noting the threads its statements ran on.
class PresaAoThread : public PassThroughConnection
{
public:
    using PassThroughConnection::PassThroughConnection;

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        if (QThread::currentThread() != qApp->thread())
            ++foraDoThread;
        return PassThroughConnection::execute(sql, params);
    }
    bool runsOnAnyThread() const override { return false; }

    std::atomic<int> foraDoThread = 0;
};

} // namespace

// On such a connection the window reads the rest at once, on this thread, before it shows.
void tst_Ven111Detalhe::aConnectionBoundToItsThreadReadsEverythingThere()
{
    auto presa = std::make_shared<PresaAoThread>(db::Session::defaultSession().connectionFor(m_gerente));
    const auto volta = relatorioSobre(presa);
    const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(figura("totalGeral/ppDBCalcTotalRecebido"));
    QVERIFY(janela->completo());
    QCOMPARE(janela->modelo(1)->rowCount(), 4);
    QCOMPARE(janela->modelo(1)->textoTotal(colunaDe(*janela->modelo(1), "VALOR_RECEBIDO")),
             QStringLiteral("1.200,00"));
    QCOMPARE(presa->foraDoThread.load(), 0);
}

namespace {

// The report's session, whose received list fails on the server while `falha` holds.
class FalhaNoResto : public PassThroughConnection
{
public:
    using PassThroughConnection::PassThroughConnection;

    db::ResultSet execute(const QString &sql, const db::ParamValues &params) override
    {
        if (falha && sql == ven111::drillRecebidoSql().join(QLatin1Char('\n')))
            throw db::DatabaseError(QStringLiteral("ORA-03113: end-of-file on communication channel"));
        return PassThroughConnection::execute(sql, params);
    }

    std::atomic<bool> falha = true;
};

} // namespace

// The server fails while the rest is read: the error shows as every error of the window does,
// the status line says it, the list keeps its first row and its totals (read before), and
// nothing claims to be complete; asked for every row again, the window reads them.
void tst_Ven111Detalhe::aFailureWhileReadingTheRestIsShown()
{
    auto falhando = std::make_shared<FalhaNoResto>(db::Session::defaultSession().connectionFor(m_gerente));
    const auto volta = relatorioSobre(falhando);
    const std::unique_ptr<TF_Detalhe> janela = detalheAosPoucos(figura("totalGeral/ppDBCalcTotalRecebido"));
    QTRY_COMPARE(m_exceptions.size(), 1);
    QVERIFY2(m_exceptions.front().contains(QStringLiteral("ORA-03113")), qPrintable(m_exceptions.front()));
    QVERIFY(janela->modelo(0)->completo());
    const TDetalheModelo &r = *janela->modelo(1);
    QVERIFY(!r.completo());
    QCOMPARE(r.rowCount(), 1);
    QCOMPARE(r.linhasNoTotal(), 4);
    QCOMPARE(r.textoTotal(colunaDe(r, "VALOR_RECEBIDO")), QStringLiteral("1.200,00"));
    QVERIFY2(janela->L_Status->text().contains(QStringLiteral("Recebido: 1 de 4")),
             qPrintable(janela->L_Status->text()));
    QVERIFY2(janela->L_Status->text().contains(QStringLiteral("ORA-03113")),
             qPrintable(janela->L_Status->text()));
    m_exceptions.clear();
    falhando->falha = false;
    QVERIFY(janela->procura(QStringLiteral("Carla")));
    QVERIFY(janela->completo());
    QCOMPARE(r.rowCount(), 4);
    QCOMPARE(janela->L_Status->text(), QStringLiteral("Faturado: 3    Recebido: 4"));
}

QTEST_MAIN(tst_Ven111Detalhe)
#include "tst_ven111detalhe.moc"
