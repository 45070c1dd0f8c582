// SPDX-License-Identifier: MIT
#include "U_ProcessarContabilizacaoInconsistencia.h"

#include "InconsistenciaRelatorio.h"
#include "U_Rotinas_Banco.h"

#include "core/dateformat.h"
#include "core/error.h"
#include "core/floatformat.h"
#include "db/field.h"
#include "db/query.h"
#include "report/label.h"
#include "report/querypipeline.h"
#include "report/report.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/messagedialog.h"
#include "ui/widgets/datagrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>

#include <exception>

using namespace Qt::StringLiterals;

QPointer<TF_ProcessarContabilizacaoInconsistencia> F_ProcessarContabilizacaoInconsistencia;

namespace {

constexpr int ToolBarHeight = 37;
constexpr int FooterHeight = 21;

// One statement of several texts joined with nothing between them, run on "Data_Base" by a
// query of its own.
void executarBloco(const QStringList &texts)
{
    db::Query query;
    query.setDatabaseName(u"Data_Base"_s);
    query.clearSql();
    query.addSql(texts.join(QString()));
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    query.execSql();
}

// What a batch run reports instead of the window: one line per inconsistency and the count.
QString textoDaLista(db::Query &query)
{
    QStringList lines{u"Inconsistências Contábeis"_s};
    const int saved = query.recNo();
    for (query.first(); !query.eof(); query.next()) {
        QStringList cells;
        for (const char16_t *field :
             {u"CODIGO_EMPRESA", u"DATA", u"CHAVE", u"ESPECIE", u"DOCUMENTO", u"DESCRICAO_ERRO"})
            cells << query.fieldByName(QString::fromUtf16(field)).asString();
        lines << cells.join(u" | "_s);
    }
    if (saved > 0)
        query.setRecNo(saved);
    lines << TF_ProcessarContabilizacaoInconsistencia::footerText(query.recordCount());
    return lines.join(u'\n');
}

} // namespace

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent), ToolButton1(m_strip.addDivider(u"ToolButton1"_s)),
      B_Imprime(m_strip.addButton(u"B_Imprime"_s, u"&Imprime"_s, u"Imprimir o relatório"_s)),
      cxGrid1(new QFrame(this)), cxGrid1DBTableView1(new ui::DataGrid(cxGrid1)),
      cxGrid1DBTableView1Footer(new QLabel(cxGrid1)), Q_Inconsistencia(new db::Query(this)),
      Relatorio(new report::Report(this)),
      Q_Relatorio(new report::QueryPipeline(*Q_Inconsistencia, u"Q_Relatorio"_s)), pplbEmpresa(nullptr),
      pplbPeriodo(nullptr)
{
    setObjectName(u"F_ProcessarContabilizacaoInconsistencia"_s);
    setWindowTitle(u"Inconsistências Contábeis"_s);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    resize(885, 560);

    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });

    Q_Inconsistencia->setObjectName(u"Q_Inconsistencia"_s);
    Q_Inconsistencia->setDatabaseName(u"Data_Base"_s);
    Q_Inconsistencia->setSql(QStringList{
        u"select i.*,"_s,
        u"       substr(i.descricao_erro, 1, 250) descricao"_s,
        u"  from kavra_fis.inconsistencia_contabilizacao i"_s,
        u"order by i.data,"_s,
        u"         i.especie"_s,
        u" "_s,
    });

    buildGrid();
    buildReport();

    // Active as soon as the form exists.
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    Q_Inconsistencia->open();
}

TF_ProcessarContabilizacaoInconsistencia::~TF_ProcessarContabilizacaoInconsistencia()
{
    // The report refers to the pipeline, the pipeline to the query: report first. The query
    // goes before the widgets that follow it, so that its closing reaches none of them.
    delete Relatorio;
    delete Q_Relatorio;
    disconnect(Q_Inconsistencia, nullptr, this, nullptr);
    delete Q_Inconsistencia;
}

void TF_ProcessarContabilizacaoInconsistencia::buildGrid()
{
    cxGrid1->setObjectName(u"cxGrid1"_s);
    cxGrid1DBTableView1->setObjectName(u"cxGrid1DBTableView1"_s);
    cxGrid1DBTableView1Footer->setObjectName(u"cxGrid1DBTableView1Footer"_s);

    auto *grid = cxGrid1DBTableView1;
    grid->setQuery(Q_Inconsistencia);
    grid->setIndicator(false);
    grid->setColumns({
        {u"CODIGO_EMPRESA"_s, u"Empresa"_s, true, 76},
        {u"DATA"_s, u"Data"_s, true, 74},
        {u"CHAVE"_s, u"Chave"_s, true, 69},
        {u"ESPECIE"_s, u"Espécie"_s, true, 126},
        {u"DOCUMENTO"_s, u"Documento"_s, true, 146},
        {u"DESCRICAO"_s, u"Descrição"_s, true, 0},
    });
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    grid->horizontalHeader()->setStretchLastSection(true);
    grid->setAlternatingRowColors(true);
    grid->setStyleSheet(u"QHeaderView::section { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                        u"stop:0 #f3f7fd, stop:1 #c4d7f0); color: #0b2d66; border: 0px; "
                        u"border-right: 1px solid #9ab8e0; border-bottom: 1px solid #9ab8e0; padding: 3px; }"
                        u"QTableView { gridline-color: #d3e0f2; alternate-background-color: #f2f6fc; }"_s);

    QPalette footerPalette = cxGrid1DBTableView1Footer->palette();
    footerPalette.setColor(QPalette::Window, QColor(0xdd, 0xe8, 0xf7));
    footerPalette.setColor(QPalette::WindowText, QColor(0x0b, 0x2d, 0x66));
    cxGrid1DBTableView1Footer->setPalette(footerPalette);
    cxGrid1DBTableView1Footer->setAutoFillBackground(true);
    cxGrid1DBTableView1Footer->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cxGrid1DBTableView1Footer->setFrameShape(QFrame::Panel);
    cxGrid1DBTableView1Footer->setFrameShadow(QFrame::Sunken);
    cxGrid1DBTableView1Footer->setMargin(1);
    cxGrid1->setAutoFillBackground(true);
    QPalette gridPalette = cxGrid1->palette();
    gridPalette.setColor(QPalette::Window, QColor(0xdd, 0xe8, 0xf7));
    cxGrid1->setPalette(gridPalette);

    // The count follows the query; the footer cell sits under the company column.
    connect(Q_Inconsistencia, &db::Query::opened, this, [this] { updateFooter(); });
    connect(Q_Inconsistencia, &db::Query::closed, this, [this] { updateFooter(); });
    connect(grid->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { updateFooter(); });
    connect(grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateFooter(); });
    // The grid is the only control that takes the focus (the speed buttons never do).
    cxGrid1DBTableView1->setFocus();
}

void TF_ProcessarContabilizacaoInconsistencia::buildReport()
{
    InconsistenciaRelatorio::Componentes componentes =
        InconsistenciaRelatorio::montar(*Relatorio, *Q_Relatorio);
    pplbEmpresa = componentes.empresa;
    pplbPeriodo = componentes.periodo;
    Relatorio->setBeforePrint([this](report::Report &) { RelatorioBeforePrint(Relatorio); });
}

QString TF_ProcessarContabilizacaoInconsistencia::footerText(int count)
{
    return core::formatFloat(u"Total:,0"_s, count);
}

void TF_ProcessarContabilizacaoInconsistencia::updateFooter()
{
    const int count = Q_Inconsistencia->isActive() ? Q_Inconsistencia->recordCount() : 0;
    cxGrid1DBTableView1Footer->setText(footerText(count));
    const int height = cxGrid1->height();
    cxGrid1DBTableView1->setGeometry(0, 0, cxGrid1->width(), std::max(0, height - FooterHeight));
    auto *grid = cxGrid1DBTableView1;
    const int left = grid->frameWidth() + (grid->indicator() ? grid->verticalHeader()->width() : 0) +
                     grid->columnViewportPosition(0);
    cxGrid1DBTableView1Footer->setGeometry(left, height - FooterHeight + 2, grid->columnWidth(0),
                                           FooterHeight - 4);
}

void TF_ProcessarContabilizacaoInconsistencia::resizeEvent(QResizeEvent *event)
{
    TF_Single_Form5::resizeEvent(event);
    cxGrid1->setGeometry(0, ToolBarHeight, width(), std::max(0, height() - ToolBarHeight));
    updateFooter();
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate(QObject *Sender)
{
    TF_Single_Form5::FormCreate(Sender);
    const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    // Both ends are the server's date of today.
    const QDate inicio = DataHoraServidor().date();
    const QDate fim = DataHoraServidor().date();
    sPeriodoContabil = core::dateToStr(inicio) + u" a "_s + core::dateToStr(fim);
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick(QObject *)
{
    Relatorio->setDeviceType(u"Printer"_s);
    report::DocumentInfo info;
    info.subject = sEmpresaContabil + u", "_s + sPeriodoContabil;
    info.author = UsuarioBanco();
    Relatorio->setDocumentInfo(info);
    Relatorio->print();
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(QObject *)
{
    pplbEmpresa->setCaption(sEmpresaContabil);
    pplbPeriodo->setCaption(sPeriodoContabil);
}

void ProcessarInconsistenciasContabeis(const TJanelaInconsistencias &criarJanela)
{
    // A failure here leaves at once: nothing was recorded, so there is nothing to clear.
    executarBloco(
        {u"BEGIN"_s, u"  KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;"_s, u"END;"_s});

    std::exception_ptr failure;
    QPointer<TF_ProcessarContabilizacaoInconsistencia> window;
    try {
        window = criarJanela ? criarJanela() : new TF_ProcessarContabilizacaoInconsistencia;
        if (ui::Application *application = ui::Application::instance())
            application->own(window);
        F_ProcessarContabilizacaoInconsistencia = window;
        // The creation handler belongs to creating the window, not to its first show.
        QCoreApplication::sendPostedEvents(window, TFormCreation::eventType());
        if (!window)
            throw core::Error(u"A janela Inconsistências Contábeis foi fechada ao ser criada."_s);

        // Again: the rows the server recorded above.
        db::Query &lista = *window->Q_Inconsistencia;
        {
            const ui::CursorGuard cursor(ui::CursorGuard::SqlWait);
            lista.close();
            lista.open();
        }
        if (!lista.isEmpty()) {
            if (ui::MessageDialog::isNonInteractive())
                ui::MessageDialog::show(textoDaLista(lista), ui::MessageDialog::Error, ui::MessageDialog::Ok);
            else
                window->exec();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (window)
        window->deleteLater();

    // Reset first, then delete every row this session sees, in one server block. A failure
    // here replaces one that was passing through.
    executarBloco({u"BEGIN"_s, u"  KAVRA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;"_s,
                   u"  DELETE KAVRA_FIS.INCONSISTENCIA_CONTABILIZACAO;"_s, u"END;"_s});
    if (failure)
        std::rethrow_exception(failure);
}
