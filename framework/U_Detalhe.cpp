// SPDX-License-Identifier: MIT
#include "U_Detalhe.h"

#include "DetalheCarga.h"
#include "DetalheRelatorio.h"
#include "PreviewPictures.h"
#include "PreviewWords.h"
#include "SaveDialog.h"
#include "ToolBarStrip.h"
#include "U_Datamodule_Library.h"

#include "core/error.h"
#include "core/floatformat.h"
#include "core/progress.h"
#include "core/valuekind.h"
#include "db/database.h"
#include "db/databaseerror.h"
#include "db/query.h"
#include "export/exporterror.h"
#include "export/xlsxfile.h"
#include "report/textmatcher.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/languagedispatcher.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"
#include "ui/translator.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

TF_Detalhe *F_Detalhe = nullptr;

namespace {

int primeiras = 200;

const QColor Navy(0, 0, 128);

void corDoTexto(QWidget *widget, const QColor &cor)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, cor);
    palette.setColor(QPalette::ButtonText, cor);
    widget->setPalette(palette);
}

// A sheet of a workbook, green, with its grid: the export button's picture.
QIcon figuraPlanilha()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(QColor(30, 110, 60), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRect(4, 3, 24, 26));
    p.fillRect(QRect(5, 4, 23, 5), QColor(30, 110, 60));
    for (int y = 14; y < 29; y += 5)
        p.drawLine(5, y, 27, y);
    for (int x = 12; x < 28; x += 8)
        p.drawLine(x, 9, x, 28);
    return QIcon(pixmap);
}

ui::SpeedButton *botao(QWidget *parent, const QString &name, const QString &texto, const QString &dica,
                       const QIcon &figura)
{
    auto *button = new ui::SpeedButton(parent);
    button->setObjectName(name);
    button->setFixedSize(65, 50);
    button->setText(texto);
    button->setToolTip(dica);
    button->setIcon(figura);
    button->setIconSize(QSize(32, 32));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    QFont font = TToolBarStrip::formFont();
    font.setPixelSize(11);
    font.setBold(true);
    button->setFont(font);
    corDoTexto(button, Navy);
    return button;
}

// A worksheet's name: the list's caption up to its dash, in the 31 characters a sheet takes,
// without the characters a sheet's name may not hold.
QString nomeDaPlanilha(const QString &titulo)
{
    QString nome = titulo.section(QStringLiteral(" — "), 0, 0).trimmed();
    for (const QChar proibido : QStringLiteral("[]:*?/\\"))
        nome.remove(proibido);
    return nome.left(31);
}

} // namespace

TF_Detalhe::TF_Detalhe(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Detalhe"));
    setWindowTitle(QStringLiteral("Detalhe"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(TToolBarStrip::formFont());
    resize(979, 692);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    barra->setFixedHeight(55);
    auto *linhaBarra = new QHBoxLayout(barra);
    linhaBarra->setContentsMargins(0, 0, 8, 3);
    linhaBarra->setSpacing(0);
    using Kind = PreviewPictures::Kind;
    B_Voltar = botao(barra, QStringLiteral("B_Voltar"), QStringLiteral("&Voltar"),
                     QStringLiteral("Voltar à visualização"), PreviewPictures::icon(Kind::Exit));
    B_Imprime = botao(barra, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                      QStringLiteral("Imprimir o detalhe"), PreviewPictures::icon(Kind::Print));
    B_Exportar = botao(barra, QStringLiteral("B_Exportar"), QStringLiteral("E&xportar"),
                       QStringLiteral("Exportar para uma planilha .xlsx"), figuraPlanilha());
    B_Voltar->setOnClick([this](QObject *sender) { B_VoltarClick(sender); });
    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });
    B_Exportar->setOnClick([this](QObject *sender) { B_ExportarClick(sender); });
    linhaBarra->addWidget(B_Voltar);
    linhaBarra->addWidget(B_Imprime);
    linhaBarra->addWidget(B_Exportar);
    linhaBarra->addSpacing(16);
    L_Procura = new QLabel(PreviewWords::text(PreviewWords::Text::FindLabel), barra);
    L_Procura->setObjectName(QStringLiteral("L_Procura"));
    corDoTexto(L_Procura, Navy);
    edtProcura = new QLineEdit(barra);
    edtProcura->setObjectName(QStringLiteral("edtProcura"));
    edtProcura->setFixedWidth(220);
    edtProcura->setToolTip(QStringLiteral("Enter ou F3: próxima; Shift+F3: anterior"));
    cbMaiusculas = new QCheckBox(PreviewWords::text(PreviewWords::Text::MatchCase), barra);
    cbMaiusculas->setObjectName(QStringLiteral("cbMaiusculas"));
    cbPalavraInteira = new QCheckBox(PreviewWords::text(PreviewWords::Text::WholeWord), barra);
    cbPalavraInteira->setObjectName(QStringLiteral("cbPalavraInteira"));
    linhaBarra->addWidget(L_Procura);
    linhaBarra->addSpacing(6);
    linhaBarra->addWidget(edtProcura);
    linhaBarra->addSpacing(8);
    linhaBarra->addWidget(cbMaiusculas);
    linhaBarra->addSpacing(4);
    linhaBarra->addWidget(cbPalavraInteira);
    linhaBarra->addStretch(1);
    layout->addWidget(barra);
    auto *borda = new QFrame(this);
    borda->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    layout->addWidget(borda);

    L_Descricao = new QLabel(this);
    L_Descricao->setObjectName(QStringLiteral("L_Descricao"));
    L_Descricao->setContentsMargins(10, 6, 10, 6);
    QFont grande = TToolBarStrip::formFont();
    grande.setPixelSize(13);
    grande.setBold(true);
    L_Descricao->setFont(grande);
    corDoTexto(L_Descricao, Navy);
    layout->addWidget(L_Descricao);

    m_corpo = new QWidget(this);
    m_corpo->setObjectName(QStringLiteral("Corpo"));
    new QVBoxLayout(m_corpo);
    m_corpo->layout()->setContentsMargins(10, 0, 10, 6);
    layout->addWidget(m_corpo, 1);

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->setContentsMargins(11, 1, 11, 2);
    layout->addWidget(L_Status);

    connect(edtProcura, &QLineEdit::returnPressed, this, [this] {
        ui::dispatch(edtProcura, [this] { edtProcuraKeyDown(edtProcura, Qt::Key_Return, {}); });
    });

    siLang_F_Detalhe = new ui::Translator(this);
    siLang_F_Detalhe->setObjectName(QStringLiteral("siLang_F_Detalhe"));
    addTranslations();
    if (DataModule_Library)
        siLang_F_Detalhe->setDispatcher(DataModule_Library->siLangDispatcher_Main);
}

TF_Detalhe::~TF_Detalhe()
{
    // Before the lists go: the loader's thread hands nothing more.
    m_carga.reset();
    if (F_Detalhe == this)
        F_Detalhe = nullptr;
}

int TF_Detalhe::primeirasLinhas()
{
    return primeiras;
}

void TF_Detalhe::setPrimeirasLinhas(int linhas)
{
    primeiras = std::max(1, linhas);
}

// Portuguese, Spanish, English.
void TF_Detalhe::addTranslations()
{
    ui::Translator *t = siLang_F_Detalhe;
    const QByteArray text = "text";
    const QByteArray hint = "toolTip";
    t->addText(QString(), "windowTitle",
               {QStringLiteral("Detalhe"), QStringLiteral("Detalle"), QStringLiteral("Detail")});
    t->addText(QStringLiteral("B_Voltar"), text,
               {QStringLiteral("&Voltar"), QStringLiteral("&Volver"), QStringLiteral("&Back")});
    t->addText(QStringLiteral("B_Voltar"), hint,
               {QStringLiteral("Voltar à visualização"), QStringLiteral("Volver a la vista previa"),
                QStringLiteral("Back to the preview")});
    t->addText(QStringLiteral("B_Imprime"), text,
               {QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print")});
    t->addText(QStringLiteral("B_Imprime"), hint,
               {QStringLiteral("Imprimir o detalhe"), QStringLiteral("Imprimir el detalle"),
                QStringLiteral("Print the detail")});
    t->addText(QStringLiteral("B_Exportar"), text,
               {QStringLiteral("E&xportar"), QStringLiteral("E&xportar"), QStringLiteral("E&xport")});
    t->addText(QStringLiteral("B_Exportar"), hint,
               {QStringLiteral("Exportar para uma planilha .xlsx"),
                QStringLiteral("Exportar a una planilla .xlsx"),
                QStringLiteral("Export to an .xlsx workbook")});
    // The search speaks as the preview's find bar does.
    t->addText(QStringLiteral("L_Procura"), text, PreviewWords::all(PreviewWords::Text::FindLabel));
    t->addText(QStringLiteral("cbMaiusculas"), text, PreviewWords::all(PreviewWords::Text::MatchCase));
    t->addText(QStringLiteral("cbPalavraInteira"), text, PreviewWords::all(PreviewWords::Text::WholeWord));
    t->addText(QStringLiteral("edtProcura"), hint,
               {QStringLiteral("Enter ou F3: próxima; Shift+F3: anterior"),
                QStringLiteral("Enter o F3: siguiente; Shift+F3: anterior"),
                QStringLiteral("Enter or F3: next; Shift+F3: previous")});
}

QString TF_Detalhe::noIdioma(const QStringList &textos) const
{
    return textos.value(ui::MessageDialog::language() - 1, textos.value(0));
}

TDetalheModelo *TF_Detalhe::modelo(int secao) const
{
    return m_listas.at(size_t(secao)).modelo.get();
}

QTableView *TF_Detalhe::grade(int secao) const
{
    return m_listas.at(size_t(secao)).grade;
}

QLabel *TF_Detalhe::total(int secao) const
{
    return m_listas.at(size_t(secao)).total;
}

QString TF_Detalhe::descricao() const
{
    return m_descricao;
}

void TF_Detalhe::Carrega(const QString &descricao, const std::vector<TDetalheSecao> &secoes)
{
    const int idioma = ui::MessageDialog::language();
    m_carga.reset();
    m_listaDaCarga.clear();
    m_recomeco = false;
    m_avisoCarga.clear();
    m_descricao = descricao;
    L_Descricao->setText(descricao);
    for (Lista &l : m_listas) {
        delete l.titulo;
        delete l.grade;
        delete l.total;
    }
    m_listas.clear();

    // The lists whose queries are not open are read here: their first rows now, in one
    // snapshot with the rest, which comes while the window is in use.
    std::vector<std::unique_ptr<TDetalheModelo>> modelos;
    std::vector<TDetalheCarga::Lista> carga;
    std::vector<int> daCarga;
    QString base;
    for (size_t s = 0; s < secoes.size(); ++s) {
        const TDetalheSecao &secao = secoes[s];
        if (secao.query->isActive()) {
            modelos.push_back(std::make_unique<TDetalheModelo>(*secao.query, secao.colunas, idioma));
            continue;
        }
        if (base.isEmpty())
            base = secao.query->databaseName();
        else if (secao.query->databaseName().compare(base, Qt::CaseInsensitive) != 0)
            throw db::DatabaseError(QStringLiteral("The lists of one Detalhe window read one database"));
        modelos.push_back(std::make_unique<TDetalheModelo>(secao.colunas, idioma));
        TDetalheCarga::Lista lista{TDetalheInstrucao::de(*secao.query), std::nullopt, std::nullopt,
                                   secao.colunas};
        if (secao.totais)
            lista.totais = TDetalheInstrucao::de(*secao.totais);
        if (secao.primeiras)
            lista.primeiras = TDetalheInstrucao::de(*secao.primeiras);
        carga.push_back(std::move(lista));
        daCarga.push_back(int(s));
    }
    if (!carga.empty()) {
        db::Database *database = db::Database::findByAlias(base);
        if (!database)
            throw db::DatabaseError(QStringLiteral("Unknown database alias '%1'").arg(base));
        auto leitor = std::make_unique<TDetalheCarga>(database->sharedConnection(), std::move(carga));
        const std::vector<TDetalheCarga::Pagina> paginas = leitor->primeiraPagina(primeiras);
        for (size_t i = 0; i < paginas.size(); ++i) {
            TDetalheModelo &m = *modelos[size_t(daCarga[i])];
            m.poeLinhas(paginas[i].linhas, paginas[i].completa);
            if (!paginas[i].completa)
                m.setAntesDeOrdenar([this, s = size_t(daCarga[i])] { return ordenaComTudo(s); });
        }
        m_carga = std::move(leitor);
        m_listaDaCarga = std::move(daCarga);
        m_carga->aoLerTotais = [this](int lista, const QVariantList &totais, qint64 linhas) {
            const size_t s = size_t(m_listaDaCarga.at(size_t(lista)));
            m_listas.at(s).modelo->poeTotais(totais, linhas);
        };
        m_carga->aoLerLinhas = [this](int lista, std::vector<QVariantList> linhas) {
            const size_t s = size_t(m_listaDaCarga.at(size_t(lista)));
            TDetalheModelo &m = *m_listas.at(s).modelo;
            // Read again in a snapshot of its own: its first rows may differ too.
            if (m_recomeco)
                m.poeLinhas({}, false);
            m.poeLinhas(std::move(linhas), true);
            mostraTotal(s);
            mostraStatus();
        };
        m_carga->aoTerminar = [this](std::exception_ptr falha) {
            m_avisoCarga.clear();
            if (falha) {
                try {
                    std::rethrow_exception(falha);
                } catch (const std::exception &e) {
                    m_avisoCarga = ui::exceptionMessage(e);
                } catch (...) {
                }
                mostraStatus();
                // Shown as every failure of the window is; carregaTudo() raises it itself.
                if (!m_aguardando)
                    ui::dispatch(this, [falha] { std::rethrow_exception(falha); });
                return;
            }
            mostraStatus();
        };
    }

    for (size_t s = 0; s < secoes.size(); ++s) {
        const TDetalheSecao &secao = secoes[s];
        Lista l;
        l.titulos = secao.titulos;
        l.modelo = std::move(modelos[s]);
        l.titulo = new QLabel(noIdioma(secao.titulos), m_corpo);
        l.titulo->setObjectName(QStringLiteral("L_") + secao.nome);
        QFont negrito = l.titulo->font();
        negrito.setBold(true);
        l.titulo->setFont(negrito);
        l.titulo->setContentsMargins(0, 8, 0, 2);
        corDoTexto(l.titulo, Navy);
        l.grade = new QTableView(m_corpo);
        l.grade->setObjectName(QStringLiteral("grd") + secao.nome);
        l.grade->setModel(l.modelo.get());
        l.grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
        l.grade->setSelectionBehavior(QAbstractItemView::SelectItems);
        l.grade->setSelectionMode(QAbstractItemView::SingleSelection);
        l.grade->verticalHeader()->setDefaultSectionSize(18);
        l.grade->verticalHeader()->hide();
        l.grade->setAlternatingRowColors(true);
        // The statement's order until a title is clicked.
        l.grade->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
        l.grade->setSortingEnabled(true);
        l.grade->horizontalHeader()->setSectionsClickable(true);
        l.grade->resizeColumnsToContents();
        for (int c = 0; c < l.modelo->columnCount(); ++c)
            l.grade->setColumnWidth(c, std::max(l.grade->columnWidth(c) + 12, 60));
        l.total = new QLabel(m_corpo);
        l.total->setObjectName(QStringLiteral("L_Total") + secao.nome);
        l.total->setFont(negrito);
        l.total->setContentsMargins(0, 3, 0, 0);
        l.total->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_corpo->layout()->addWidget(l.titulo);
        static_cast<QVBoxLayout *>(m_corpo->layout())->addWidget(l.grade, 1);
        m_corpo->layout()->addWidget(l.total);
        // The total line says what the list knows, as soon as it knows it.
        connect(l.modelo.get(), &TDetalheModelo::totaisProntos, this, [this, s] {
            mostraTotal(s);
            mostraStatus();
        });
        m_listas.push_back(std::move(l));
        mostraTotal(s);
    }
    if (m_carga)
        m_carga->continua();
    mostraStatus();
}

void TF_Detalhe::mostraTotal(size_t lista)
{
    const Lista &l = m_listas.at(lista);
    QStringList totais;
    for (int c = 0; c < l.modelo->columnCount(); ++c) {
        if (l.modelo->colunas().at(c).soma)
            totais << l.modelo->titulo(c) + QStringLiteral(": ") + l.modelo->textoTotal(c);
    }
    l.total->setText(QStringLiteral("Total — ") + totais.join(QStringLiteral("    ")));
}

void TF_Detalhe::mostraStatus()
{
    // Counts with the thousands grouped, as the lists' numbers are.
    const auto quantas = [](qint64 n) { return core::formatFloat(QStringLiteral("#,##0"), double(n)); };
    QStringList linhas;
    bool lendo = false;
    for (const Lista &l : m_listas) {
        const TDetalheModelo &m = *l.modelo;
        const QString nome = noIdioma(l.titulos).section(QStringLiteral(" — "), 0, 0);
        if (m.completo()) {
            linhas << QStringLiteral("%1: %2").arg(nome, quantas(m.rowCount()));
            continue;
        }
        lendo = true;
        const qint64 todas = m.linhasNoTotal();
        linhas << noIdioma({QStringLiteral("%1: %2 de %3"), QStringLiteral("%1: %2 de %3"),
                            QStringLiteral("%1: %2 of %3")})
                      .arg(nome, quantas(m.rowCount()), todas < 0 ? QStringLiteral("…") : quantas(todas));
    }
    QString texto = linhas.join(QStringLiteral("    "));
    if (lendo && m_carga && m_carga->emAndamento())
        texto += noIdioma({QStringLiteral("    (lendo as demais linhas…)"),
                           QStringLiteral("    (leyendo las demás filas…)"),
                           QStringLiteral("    (reading the other rows…)")});
    else if (lendo && m_carga && m_carga->cancelada())
        texto += QStringLiteral("    ") + ui::ProgressWindow::cancelledText(ui::MessageDialog::language());
    else if (lendo && !m_avisoCarga.isEmpty())
        texto += QStringLiteral("    ") + m_avisoCarga;
    L_Status->setText(texto);
}

bool TF_Detalhe::completo() const
{
    return std::all_of(m_listas.begin(), m_listas.end(), [](const Lista &l) { return l.modelo->completo(); });
}

void TF_Detalhe::carregaTudo()
{
    if (completo() || !m_carga)
        return;
    if (!m_carga->emAndamento()) {
        m_recomeco = true;
        m_avisoCarga.clear();
        m_carga->recomeca();
        mostraStatus();
    }
    m_aguardando = true;
    const auto fim = qScopeGuard([this] { m_aguardando = false; });
    try {
        m_carga->aguarda(this);
    } catch (const core::Cancelled &) {
        mostraStatus();
        throw;
    }
    if (!completo())
        throw db::DatabaseError(m_avisoCarga.isEmpty()
                                    ? QStringLiteral("The Detalhe window could not read every row")
                                    : m_avisoCarga);
}

// A click on a column title while rows are missing: every row first; the title's arrow goes
// back to the order the list keeps when they do not come.
bool TF_Detalhe::ordenaComTudo(size_t lista)
{
    bool pronto = false;
    ui::dispatch(this, [this, &pronto] {
        carregaTudo();
        pronto = true;
    });
    if (!pronto) {
        const TDetalheModelo &m = *m_listas.at(lista).modelo;
        QHeaderView *titulos = m_listas.at(lista).grade->horizontalHeader();
        QTimer::singleShot(0, titulos, [titulos, coluna = m.colunaOrdenada(), ordem = m.ordem()] {
            const QSignalBlocker quieto(titulos);
            titulos->setSortIndicator(coluna, ordem);
        });
    }
    return pronto;
}

void TF_Detalhe::Execute(const QString &descricao, const std::vector<TDetalheSecao> &secoes)
{
    Carrega(descricao, secoes);
    Execute();
}

void TF_Detalhe::Execute()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Detalhe::done(int result)
{
    if (m_carga)
        m_carga->cancela();
    QDialog::done(result);
}

std::unique_ptr<TDetalheRelatorio> TF_Detalhe::relatorio()
{
    carregaTudo();
    std::vector<TDetalheRelatorio::Lista> listas;
    for (const Lista &l : m_listas)
        listas.push_back({noIdioma(l.titulos), l.modelo.get()});
    return std::make_unique<TDetalheRelatorio>(windowTitle(), m_descricao, QStringLiteral("Total"), listas);
}

void TF_Detalhe::exportaPlanilha(const QString &caminho)
{
    carregaTudo();
    exporting::XlsxFile arquivo(caminho);
    for (const Lista &l : m_listas) {
        const TDetalheModelo &m = *l.modelo;
        exporting::XlsxSheet planilha = arquivo.addSheet(nomeDaPlanilha(noIdioma(l.titulos)));
        for (int c = 0; c < m.columnCount(); ++c) {
            planilha.writeText(0, c, m.titulo(c));
            planilha.setColumnWidth(c, std::max<double>(10, double(m.titulo(c).size()) + 3));
        }
        for (int r = 0; r < m.rowCount(); ++r) {
            for (int c = 0; c < m.columnCount(); ++c) {
                const QVariant v = m.valor(r, c);
                if (v.isNull())
                    continue;
                const core::ValueKind tipo = core::valueKind(v.metaType().id());
                // Numbers as numbers, also those shown as they come (orders, tables).
                if (m.ehNumero(c) || core::isNumberKind(tipo))
                    planilha.writeNumber(r + 1, c, v.toDouble());
                else if (tipo == core::ValueKind::DateTime || tipo == core::ValueKind::Date)
                    planilha.writeDateTime(r + 1, c, v.toDateTime());
                else
                    planilha.writeText(r + 1, c, m.texto(r, c));
            }
        }
        const int linhaTotal = m.rowCount() + 1;
        planilha.writeText(linhaTotal, 0, QStringLiteral("Total"));
        for (int c = 0; c < m.columnCount(); ++c) {
            if (m.colunas().at(c).soma)
                planilha.writeNumber(linhaTotal, c, m.total(c));
        }
    }
    arquivo.commit();
}

bool TF_Detalhe::procura(const QString &texto, bool paraTras)
{
    // The report engine's rule, as the preview's find bar has it.
    const report::TextMatcher procurado(texto.trimmed(),
                                        {cbMaiusculas->isChecked(), cbPalavraInteira->isChecked()});
    if (procurado.isEmpty())
        return false;
    carregaTudo();
    // Every cell in reading order, the lists one after the other; the search starts at the
    // cell after the current one of the list last searched (or shown).
    std::vector<std::pair<int, int>> inicio; // per list: first cell number
    int celulas = 0;
    for (const Lista &l : m_listas) {
        inicio.emplace_back(celulas, l.modelo->columnCount());
        celulas += l.modelo->rowCount() * l.modelo->columnCount();
    }
    if (celulas == 0)
        return false;
    int atual = -1;
    for (size_t s = 0; s < m_listas.size(); ++s) {
        const QModelIndex i = m_listas[s].grade->currentIndex();
        if (i.isValid() && m_listas[s].grade->selectionModel()->isSelected(i))
            atual = inicio[s].first + i.row() * inicio[s].second + i.column();
    }
    for (int passo = 1; passo <= celulas; ++passo) {
        const int n =
            ((atual < 0 ? (paraTras ? 0 : -1) : atual) + (paraTras ? -passo : passo) + 2 * celulas) % celulas;
        size_t s = 0;
        while (s + 1 < m_listas.size() && n >= inicio[s + 1].first)
            ++s;
        const int dentro = n - inicio[s].first;
        const int linha = dentro / inicio[s].second;
        const int coluna = dentro % inicio[s].second;
        if (!procurado.matches(m_listas[s].modelo->texto(linha, coluna)))
            continue;
        for (size_t o = 0; o < m_listas.size(); ++o) {
            if (o != s)
                m_listas[o].grade->clearSelection();
        }
        QTableView *g = m_listas[s].grade;
        const QModelIndex alvo = g->model()->index(linha, coluna);
        g->setCurrentIndex(alvo);
        g->selectionModel()->select(alvo, QItemSelectionModel::ClearAndSelect);
        g->scrollTo(alvo);
        return true;
    }
    return false;
}

void TF_Detalhe::B_VoltarClick(QObject *)
{
    reject();
}

void TF_Detalhe::B_ImprimeClick(QObject *)
{
    std::unique_ptr<TDetalheRelatorio> r = relatorio();
    r->report().setDeviceType(QStringLiteral("Printer"));
    r->report().print();
}

void TF_Detalhe::B_ExportarClick(QObject *)
{
    TSaveDialog dialogo;
    dialogo.DefaultExt = QStringLiteral("xlsx");
    dialogo.Filter = noIdioma({QStringLiteral("Planilhas (*.xlsx)"), QStringLiteral("Planillas (*.xlsx)"),
                               QStringLiteral("Workbooks (*.xlsx)")});
    dialogo.Title = noIdioma({QStringLiteral("Exportar detalhe"), QStringLiteral("Exportar detalle"),
                              QStringLiteral("Export the detail")});
    if (!dialogo.Execute(this))
        return;
    try {
        const ui::CursorGuard hourglass;
        exportaPlanilha(dialogo.FileName);
    } catch (const core::Cancelled &) {
        return; // the status line says so
    } catch (const core::Error &e) {
        ui::MessageDialog::information(
            exporting::spreadsheetExportFailedMessage() + QStringLiteral("\n\n") + e.message(), this);
        return;
    }
    ui::MessageDialog::information(
        noIdioma({QStringLiteral("Detalhe exportado para %1"), QStringLiteral("Detalle exportado a %1"),
                  QStringLiteral("Detail exported to %1")})
            .arg(dialogo.FileName),
        this);
}

void TF_Detalhe::edtProcuraKeyDown(QObject *, int Key, Qt::KeyboardModifiers Shift)
{
    if (Key != Qt::Key_Return && Key != Qt::Key_Enter && Key != Qt::Key_F3)
        return;
    const QString texto = edtProcura->text();
    if (procura(texto, Key == Qt::Key_F3 && (Shift & Qt::ShiftModifier)))
        L_Status->setText(QString());
    else
        L_Status->setText(
            noIdioma({QStringLiteral("Não encontrado: \"%1\""), QStringLiteral("No encontrado: \"%1\""),
                      QStringLiteral("Not found: \"%1\"")})
                .arg(texto));
}

void TF_Detalhe::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        edtProcura->setFocus(Qt::ShortcutFocusReason);
        edtProcura->selectAll();
        return;
    }
    if (event->key() == Qt::Key_F3) {
        const Qt::KeyboardModifiers shift = event->modifiers();
        ui::dispatch(edtProcura, [this, shift] { edtProcuraKeyDown(edtProcura, Qt::Key_F3, shift); });
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        ui::dispatch(B_Voltar, [this] { B_VoltarClick(B_Voltar); });
        return;
    }
    QDialog::keyPressEvent(event);
}
