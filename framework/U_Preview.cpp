// SPDX-License-Identifier: MIT
#include "U_Preview.h"

#include "FocusExit.h"
#include "PreviewFindBar.h"
#include "PreviewOutline.h"
#include "PreviewPictures.h"
#include "PreviewWords.h"
#include "ReportExport.h"
#include "SaveDialog.h"
#include "ToolBarStrip.h"
#include "U_Datamodule_Library.h"

#include "core/error.h"
#include "core/floatformat.h"
#include "export/workbooklayout.h"
#include "report/linkcursor.h"
#include "report/pagelist.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/cursorguard.h"
#include "ui/messagedialog.h"
#include "ui/progresswindow.h"
// translator.h needs the dispatcher complete for its QPointer member.
#include "ui/languagedispatcher.h"
#include "ui/translator.h"

#include <QFileInfo>

#include <QGuiApplication>
#include <QResizeEvent>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>

TF_Preview *F_Preview = nullptr;

namespace {

constexpr int ToolBarHeight = 55;
constexpr int StatusHeight = 15;
constexpr int OutlineWidth = 280;
// The outline panel's choice lasts for the session: the next preview opens as this one was left.
bool g_outlineShown = false;
// Ten arrow steps make a Page Up or Page Down.
constexpr int StepsPerPage = 10;

const QColor Navy(0, 0, 128);

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::ButtonText, colour);
    widget->setPalette(palette);
}

QFont boldFont(int pixels)
{
    QFont font = TToolBarStrip::formFont();
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// A framed group of the tool bar with its navy caption on top.
QFrame *group(QWidget *parent, const QString &name, const QRect &geometry)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(name);
    frame->setGeometry(geometry);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    return frame;
}

QLabel *caption(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(7, 3);
    label->adjustSize();
    setTextColour(label, Navy);
    return label;
}

ui::SpeedButton *pageButton(QWidget *parent, const QString &name, int left, const QString &hint,
                            PreviewPictures::Kind picture)
{
    auto *button = new ui::SpeedButton(parent);
    button->setObjectName(name);
    button->setGeometry(left, 20, 25, 25);
    button->setToolTip(hint);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(PreviewPictures::icon(picture));
    return button;
}

ui::SpeedButton *barButton(QWidget *parent, const QString &name, int left, const QString &text,
                           const QString &hint, PreviewPictures::Kind picture)
{
    auto *button = new ui::SpeedButton(parent);
    button->setObjectName(name);
    button->setGeometry(left, 0, 65, 50);
    button->setText(text);
    button->setToolTip(hint);
    button->setIcon(PreviewPictures::icon(picture));
    button->setIconSize(QSize(32, 32));
    button->setFont(boldFont(11));
    setTextColour(button, Navy);
    return button;
}

// Texts of the export in the module's three languages: Portuguese, Spanish, English.
struct Textos
{
    const char16_t *pt;
    const char16_t *es;
    const char16_t *en;

    QString em(int language) const
    {
        return QString::fromUtf16(language == 2 ? es : language == 3 ? en : pt);
    }
    QStringList todos() const { return {em(1), em(2), em(3)}; }
};

constexpr Textos exportarLegenda{u"E&xportar", u"E&xportar", u"E&xport"};
constexpr Textos exportarDica{u"Exportar o relatório em PDF ou planilha",
                              u"Exportar el informe en PDF u hoja de cálculo",
                              u"Export the report as PDF or workbook"};
constexpr Textos exportarMenu{u"Exportar", u"Exportar", u"Export"};
constexpr Textos exportarTitulo{u"Exportar relatório", u"Exportar informe", u"Export report"};
constexpr Textos filtroPdf{u"Documento PDF (*.pdf)", u"Documento PDF (*.pdf)", u"PDF document (*.pdf)"};
constexpr Textos filtroPlanilha{u"Planilha do Excel (*.xlsx)", u"Hoja de cálculo de Excel (*.xlsx)",
                                u"Excel workbook (*.xlsx)"};
constexpr Textos aguardeImpressao{
    u"O relatório ainda está sendo gerado. Aguarde a última página e imprima novamente.",
    u"El informe todavía se está generando. Espere la última página e imprima de nuevo.",
    u"The report is still being laid out. Wait for its last page and print again."};
constexpr Textos aguardeGeracao{
    u"O relatório ainda está sendo gerado. Aguarde a última página e exporte novamente.",
    u"El informe todavía se está generando. Espere la última página y exporte de nuevo.",
    u"The report is still being laid out. Wait for its last page and export again."};

bool exactlyCtrl(Qt::KeyboardModifiers shift)
{
    // The keypad flag says where the key is, not what is held down.
    return (shift & ~Qt::KeypadModifier) == Qt::ControlModifier &&
           QGuiApplication::mouseButtons() == Qt::NoButton;
}

} // namespace

TF_Preview::TF_Preview(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setFont(TToolBarStrip::formFont());
    setSizeGripEnabled(false);
    resize(979, 692);

    // Created in tab order: NumEdit1 comes before the zoom list, so it takes the focus first.
    buildToolBar();

    ppViewer1 = new report::Viewer(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setDeadSpace(30);
    ppViewer1->setZoomSetting(report::Viewer::ZoomSetting::PageWidth);
    Label1 = new QLabel(QStringLiteral("Label1"), ppViewer1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->move(8, 8);
    Label1->lower(); // the page area covers it
    connect(ppViewer1, &report::Viewer::pageChanged, this,
            [this] { ui::dispatch(ppViewer1, [this] { ppViewer1PageChange(ppViewer1); }); });
    connect(ppViewer1, &report::Viewer::statusChanged, this,
            [this] { ui::dispatch(ppViewer1, [this] { ppViewer1StatusChange(ppViewer1); }); });
    connect(ppViewer1, &report::Viewer::waitChanged, this, [this](bool waiting) { esperaMontagem(waiting); });

    ppLinkCursor = new report::LinkCursor(ppViewer1);
    connect(ppLinkCursor, &report::LinkCursor::activated, this,
            [this](const report::PageLink &link, const QString &texto) {
                if (m_abreDetalhe)
                    ui::dispatch(ppViewer1, [this, &link, &texto] { m_abreDetalhe(link, texto); });
            });

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    L_Status = new QLabel(QStringLiteral("..."), Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->move(11, 2);
    L_Status->setFont(boldFont(11));
    setTextColour(L_Status, Qt::black);
    L_Status->resize(900, 13);

    buildPopupMenu();
    buildFindAndOutline();
    addTranslations();
}

void TF_Preview::addTranslations()
{
    m_translator = new ui::Translator(this);
    m_translator->setObjectName(QStringLiteral("siLang_F_Preview"));
    m_translator->addText(QStringLiteral("B_Exportar"), "text", exportarLegenda.todos());
    m_translator->addText(QStringLiteral("B_Exportar"), "toolTip", exportarDica.todos());
    using PreviewWords::Text;
    const struct
    {
        const char *name;
        const char *property;
        Text text;
    } findAndOutline[] = {
        {"B_Localizar", "text", Text::FindButton},     {"B_Localizar", "toolTip", Text::FindHint},
        {"B_Estrutura", "text", Text::OutlineButton},  {"B_Estrutura", "toolTip", Text::OutlineHint},
        {"L_Localizar", "text", Text::FindLabel},      {"B_Anterior", "toolTip", Text::Previous},
        {"B_Proximo", "toolTip", Text::Next},          {"cbMaiusculas", "text", Text::MatchCase},
        {"cbPalavraInteira", "text", Text::WholeWord}, {"B_Fechar", "toolTip", Text::Close},
    };
    for (const auto &row : findAndOutline)
        m_translator->addText(QString::fromLatin1(row.name), row.property, PreviewWords::all(row.text));
    if (DataModule_Library)
        m_translator->setDispatcher(DataModule_Library->siLangDispatcher_Main);
    Exportar1->setText(exportarMenu.em(m_translator->language()));
}

TF_Preview::~TF_Preview()
{
    // Hiding a window that is being destroyed takes the focus from the page edit; its
    // handlers must not run on a half-destroyed form.
    NumEdit1->OnEnter = nullptr;
    NumEdit1->OnExit = nullptr;
    NumEdit1->OnKeyDown = nullptr;
    if (F_Preview == this)
        F_Preview = nullptr;
}

void TF_Preview::buildToolBar()
{
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setFrameShape(QFrame::NoFrame);
    auto *edge = new QFrame(ToolBar1);
    edge->setObjectName(QStringLiteral("ToolBar1Edge"));
    edge->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    edge->setGeometry(0, ToolBarHeight - 2, 4000, 2);

    using Kind = PreviewPictures::Kind;
    B_Sair = barButton(ToolBar1, QStringLiteral("B_Sair"), 0, QStringLiteral("&Sair"),
                       QStringLiteral("Fechar a janela"), Kind::Exit);
    B_Imprime = barButton(ToolBar1, QStringLiteral("B_Imprime"), 65, QStringLiteral("&Imprime"),
                          QStringLiteral("Imprimir o relatório"), Kind::Print);
    B_Exportar = barButton(ToolBar1, QStringLiteral("B_Exportar"), 130, exportarLegenda.em(1),
                           exportarDica.em(1), Kind::Export);
    ToolButton7 = new QFrame(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolButton7->setGeometry(195, 0, 8, 50);
    B_Sair->setOnClick([this](QObject *sender) { B_SairClick(sender); });
    B_Imprime->setOnClick([this](QObject *sender) { B_ImprimeClick(sender); });
    B_Exportar->setOnClick([this](QObject *sender) { B_ExportarClick(sender); });

    Panel4 = new QFrame(ToolBar1);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setGeometry(203, 0, 543, 50);

    Panel2 = group(Panel4, QStringLiteral("Panel2"), QRect(0, 0, 155, 49));
    Label2 = caption(Panel2, QStringLiteral("Label2"), QStringLiteral("Paginação"));
    SpeedButton3 =
        pageButton(Panel2, QStringLiteral("SpeedButton3"), 7, QStringLiteral("Primeira página"), Kind::First);
    SpeedButton4 = pageButton(Panel2, QStringLiteral("SpeedButton4"), 34, QStringLiteral("Página anterior"),
                              Kind::Prior);
    NumEdit1 = new TNumEdit(Panel2);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setGeometry(61, 20, 34, 24);
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setAlignment(Qt::AlignHCenter);
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setFont(boldFont(13));
    NumEdit1->setValue(1);
    SpeedButton5 =
        pageButton(Panel2, QStringLiteral("SpeedButton5"), 98, QStringLiteral("Próxima página"), Kind::Next);
    SpeedButton6 =
        pageButton(Panel2, QStringLiteral("SpeedButton6"), 125, QStringLiteral("Última página"), Kind::Last);
    SpeedButton3->setOnClick([this](QObject *sender) { SpeedButton3Click(sender); });
    SpeedButton4->setOnClick([this](QObject *sender) { SpeedButton4Click(sender); });
    SpeedButton5->setOnClick([this](QObject *sender) { SpeedButton5Click(sender); });
    SpeedButton6->setOnClick([this](QObject *sender) { SpeedButton6Click(sender); });
    NumEdit1->OnEnter = [this](QObject *sender) { NumEdit1Enter(sender); };
    NumEdit1->OnExit = [this](QObject *sender) { NumEdit1Exit(sender); };
    NumEdit1->OnKeyDown = [this](QObject *sender, int &key, Qt::KeyboardModifiers shift) {
        NumEdit1KeyDown(sender, key, shift);
    };

    Panel3 = group(Panel4, QStringLiteral("Panel3"), QRect(158, 0, 138, 49));
    Label3 = caption(Panel3, QStringLiteral("Label3"), QStringLiteral("Zoom"));
    AdrockComboBox1 = new QComboBox(Panel3);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->setGeometry(7, 21, 124, 21);
    AdrockComboBox1->setToolTip(QStringLiteral("Zoom"));
    AdrockComboBox1->setEditable(false);
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});
    // A choice of the user, not a selection made in code (FormShow's).
    connect(AdrockComboBox1, &QComboBox::activated, this,
            [this] { ui::dispatch(AdrockComboBox1, [this] { AdrockComboBox1Change(AdrockComboBox1); }); });
}

QAction *TF_Preview::addMenuItem(const QString &name, const QString &caption, const QKeySequence &shortcut,
                                 void (TF_Preview::*handler)(QObject *))
{
    auto *item = new QAction(caption, PopupMenu1);
    item->setObjectName(name);
    if (caption == QLatin1String("-"))
        item->setSeparator(true);
    item->setShortcut(shortcut);
    PopupMenu1->addAction(item);
    if (handler) {
        connect(item, &QAction::triggered, this, [this, item, handler] {
            ui::dispatch(item, [this, item, handler] { (this->*handler)(item); });
        });
    }
    return item;
}

void TF_Preview::buildPopupMenu()
{
    // The form's own menu, so that its short-cuts work whichever control has the focus.
    PopupMenu1 = new ui::PopupMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = addMenuItem(QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                           QKeySequence(Qt::CTRL | Qt::Key_P), &TF_Preview::Imprime1Click);
    Exportar1 = addMenuItem(QStringLiteral("Exportar1"), exportarMenu.em(1),
                            QKeySequence(Qt::CTRL | Qt::Key_E), &TF_Preview::Exportar1Click);
    N1 = addMenuItem(QStringLiteral("N1"), QStringLiteral("-"), {}, nullptr);
    Irparapgina1 = addMenuItem(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                               QKeySequence(Qt::CTRL | Qt::Key_G), &TF_Preview::Irparapgina1Click);
    Zoom1 = addMenuItem(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), QKeySequence(Qt::CTRL | Qt::Key_Z),
                        &TF_Preview::Zoom1Click);
    N3 = addMenuItem(QStringLiteral("N3"), QStringLiteral("-"), {}, nullptr);
    Sair1 = addMenuItem(QStringLiteral("Sair1"), QStringLiteral("Sair"), QKeySequence(Qt::Key_Escape),
                        &TF_Preview::Sair1Click);
}

void TF_Preview::Execute(report::Report *Report)
{
    ppViewer1->setReport(Report);
    // Centred for when it is restored, placed before it shows: the dialog then does not move
    // a maximised window to centre it, which a window manager may answer by restoring it
    // while the window keeps the maximised frame.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
}

void TF_Preview::setDetalhe(std::function<bool(const report::PageLink &)> pode,
                            std::function<void(const report::PageLink &, const QString &)> abre)
{
    m_abreDetalhe = std::move(abre);
    ppLinkCursor->setAccept(m_abreDetalhe ? std::move(pode) : nullptr);
}

void TF_Preview::FormShow(QObject *)
{
    Executed = false;
    AdrockComboBox1->setCurrentIndex(0);
}

void TF_Preview::NumEdit1Enter(QObject *)
{
    // The page edit takes the focus again while the pages are laid out: that layout goes on.
    if (Executed || m_montando)
        return;
    m_fechando = false;
    try {
        m_montando = true;
        const auto fim = qScopeGuard([this] {
            m_montando = false;
            m_montagem = nullptr;
            m_espera.reset();
        });
        ui::LongWork work(this, core::Progress::Stage::Layout);
        // Until the first page is on the screen the person waits; then the viewer says when.
        // Inside other work (no window of its own) the layout is waited for to its end.
        m_montagem = work.window();
        m_espera.emplace();
        ppViewer1->printToDevices();
    } catch (const core::Cancelled &) {
        // Closed meanwhile: that was the person's choice, not a cancel of the report.
        if (!m_fechando) {
            m_cancelado = true;
            reject();
        }
        return;
    }
    Executed = true;
}

void TF_Preview::esperaMontagem(bool esperando)
{
    if (!m_montando)
        return;
    if (m_montagem)
        m_montagem->setBackground(!esperando);
    if (esperando && !m_espera)
        m_espera.emplace();
    else if (!esperando && m_montagem)
        m_espera.reset();
}

void TF_Preview::done(int result)
{
    // Closed while the pages are laid out: the layout stops at its next page, and the window
    // is gone as soon as it has.
    if (m_montando && m_montagem) {
        m_fechando = true;
        m_montagem->requestCancel();
    }
    QDialog::done(result);
}

void TF_Preview::NumEdit1Exit(QObject *)
{
    // The edit's value may not fit in a page number; that is the platform's conversion error.
    const QString text = core::floatToStr(NumEdit1->Value());
    int page = 0;
    // Whatever was typed, the box shows the page on the screen afterwards: the viewer keeps
    // its page for a number beyond the report and announces no change then.
    const auto showCurrent = qScopeGuard([this] { ppViewer1PageChange(ppViewer1); });
    if (!core::tryStrToInt(text, page))
        throw core::Error(QStringLiteral("'%1' is not a valid integer value").arg(text));
    ppViewer1->gotoPage(page);
}

void TF_Preview::NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift)
{
    report::Viewer *v = ppViewer1;
    const int pageStep = StepsPerPage * v->verticalIncrement();
    switch (Key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        NumEdit1Exit(Sender);
        break;
    case Qt::Key_PageUp:
        if (v->verticalPosition() != 0) {
            v->setVerticalPosition(v->verticalPosition() - pageStep);
        } else {
            v->priorPage();
            v->setVerticalPosition(v->verticalBottom());
        }
        break;
    case Qt::Key_PageDown:
        if (v->verticalPosition() != v->verticalBottom()) {
            v->setVerticalPosition(v->verticalPosition() + pageStep);
        } else {
            v->nextPage();
            v->setVerticalPosition(0);
        }
        break;
    case Qt::Key_End:
        if (exactlyCtrl(Shift))
            v->lastPage();
        else
            v->setVerticalPosition(v->verticalBottom());
        break;
    case Qt::Key_Home:
        if (exactlyCtrl(Shift))
            v->firstPage();
        else
            v->setVerticalPosition(0);
        break;
    case Qt::Key_Left:
        v->setHorizontalPosition(v->horizontalPosition() - v->horizontalIncrement());
        break;
    case Qt::Key_Up:
        v->setVerticalPosition(v->verticalPosition() - v->verticalIncrement());
        break;
    case Qt::Key_Right:
        v->setHorizontalPosition(v->horizontalPosition() + v->horizontalIncrement());
        break;
    case Qt::Key_Down:
        v->setVerticalPosition(v->verticalPosition() + v->verticalIncrement());
        break;
    default:
        break;
    }
    // The key is left to the edit as well.
}

void TF_Preview::ppViewer1PageChange(QObject *)
{
    NumEdit1->setValue(ppViewer1->absolutePageNo());
}

void TF_Preview::ppViewer1StatusChange(QObject *)
{
    L_Status->setText(ppViewer1->status());
}

void TF_Preview::SpeedButton3Click(QObject *)
{
    ppViewer1->firstPage();
}

void TF_Preview::SpeedButton4Click(QObject *)
{
    ppViewer1->priorPage();
}

void TF_Preview::SpeedButton5Click(QObject *)
{
    ppViewer1->nextPage();
}

void TF_Preview::SpeedButton6Click(QObject *)
{
    ppViewer1->lastPage();
}

void TF_Preview::AdrockComboBox1Change(QObject *)
{
    using Setting = report::Viewer::ZoomSetting;
    struct Zoom
    {
        const char16_t *text;
        Setting setting;
        int percentage;
    };
    static constexpr Zoom table[] = {
        {u"Largura da Página", Setting::PageWidth, 0},
        {u"Página Inteira", Setting::WholePage, 0},
        {u"Tamanho Normal", Setting::Percentage, 100},
        {u"10%", Setting::Percentage, 10},
        {u"25%", Setting::Percentage, 25},
        {u"50%", Setting::Percentage, 50},
        {u"75%", Setting::Percentage, 75},
        {u"100%", Setting::Percentage, 100},
        {u"150%", Setting::Percentage, 150},
    };
    const QString text = AdrockComboBox1->currentText();
    for (const Zoom &zoom : table) {
        if (text != QStringView(zoom.text))
            continue;
        if (zoom.setting == Setting::Percentage)
            ppViewer1->setZoomPercentage(zoom.percentage);
        else
            ppViewer1->setZoomSetting(zoom.setting);
        break;
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

void TF_Preview::B_ImprimeClick(QObject *)
{
    if (ppViewer1->pages() && !ppViewer1->pages()->isComplete()) {
        ui::MessageDialog::information(aguardeImpressao.em(ui::MessageDialog::language()), this);
        return;
    }
    try {
        const ui::LongWork work(this, core::Progress::Stage::Printing);
        ppViewer1->print();
    } catch (const core::Cancelled &) {
        L_Status->setText(ui::ProgressWindow::cancelledText(ui::MessageDialog::language()));
    }
}

// The pages on the screen go to the PDF as they are, with no second run of the report; the
// workbook reads the same open queries. Both wait for the last page: until then the report's
// queries are being walked.
void TF_Preview::B_ExportarClick(QObject *)
{
    const int language = ui::MessageDialog::language();
    if (!ppViewer1->pages() || !ppViewer1->pages()->isComplete()) {
        ui::MessageDialog::information(aguardeGeracao.em(language), this);
        return;
    }
    const std::shared_ptr<const report::PageList> pages = ppViewer1->pages();

    TSaveDialog dialog(this);
    dialog.setObjectName(QStringLiteral("SaveDialogExportar"));
    dialog.Title = exportarTitulo.em(language);
    dialog.Filter = filtroPdf.em(language);
    if (m_workbook)
        dialog.Filter += QStringLiteral(";;") + filtroPlanilha.em(language);
    dialog.SelectedFilter = filtroPdf.em(language);
    dialog.DefaultExt = QStringLiteral("pdf");
    if (!dialog.Execute(this))
        return;
    const QString path = dialog.FileName;
    const bool planilha =
        m_workbook && QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0;

    if (!ReportExport::confirmOverwrite(path, this))
        return;
    try {
        if (planilha) {
            if (ReportExport::writeWorkbook(*m_workbook, path, this))
                ReportExport::reportExported(this);
            return;
        }
        ReportExport::writePdf(*pages, path, this);
    } catch (const core::Cancelled &) {
        // The old file stays; the preview says why nothing was written.
        L_Status->setText(ui::ProgressWindow::cancelledText(language));
        return;
    }
    ReportExport::reportExported(this);
}

void TF_Preview::Exportar1Click(QObject *)
{
    B_Exportar->click();
}

void TF_Preview::B_SairClick(QObject *)
{
    close();
}

void TF_Preview::Imprime1Click(QObject *)
{
    B_Imprime->click();
}

void TF_Preview::Irparapgina1Click(QObject *)
{
    NumEdit1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Zoom1Click(QObject *)
{
    AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
}

void TF_Preview::Sair1Click(QObject *)
{
    // Esc closes the find bar first; the next one closes the window.
    if (FindBar->isVisible()) {
        FindBar->closeBar();
        layoutChildren();
        NumEdit1->setFocus(Qt::OtherFocusReason);
        return;
    }
    B_Sair->click();
}

QAction *TF_Preview::addShortcut(const QString &name, const QKeySequence &shortcut,
                                 void (TF_Preview::*handler)(QObject *))
{
    // The window's own short-cuts, beside those of its pop-up menu, which stays as it was.
    auto *action = new QAction(this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, [this, action, handler] {
        ui::dispatch(action, [this, action, handler] { (this->*handler)(action); });
    });
    return action;
}

void TF_Preview::buildFindAndOutline()
{
    using Kind = PreviewPictures::Kind;
    using PreviewWords::Text;
    // In the tool bar's free room after the zoom group.
    B_Localizar =
        barButton(ToolBar1, QStringLiteral("B_Localizar"), 503, PreviewWords::text(Text::FindButton),
                  PreviewWords::text(Text::FindHint), Kind::Find);
    B_Estrutura =
        barButton(ToolBar1, QStringLiteral("B_Estrutura"), 568, PreviewWords::text(Text::OutlineButton),
                  PreviewWords::text(Text::OutlineHint), Kind::Outline);
    B_Estrutura->setCheckable(true);
    B_Estrutura->setChecked(g_outlineShown);
    B_Localizar->setOnClick([this](QObject *sender) { B_LocalizarClick(sender); });
    B_Estrutura->setOnClick([this](QObject *sender) { B_EstruturaClick(sender); });

    FindBar = new TPreviewFindBar(ppViewer1, this);
    connect(FindBar, &TPreviewFindBar::closed, this, [this] {
        layoutChildren();
        NumEdit1->setFocus(Qt::OtherFocusReason);
    });
    Estrutura = new TPreviewOutline(ppViewer1, this);
    Estrutura->setVisible(g_outlineShown);

    Localizar1 = addShortcut(QStringLiteral("Localizar1"), QKeySequence(Qt::CTRL | Qt::Key_F),
                             &TF_Preview::B_LocalizarClick);
    Proximo1 = addShortcut(QStringLiteral("Proximo1"), QKeySequence(Qt::Key_F3), &TF_Preview::Proximo1Click);
    Anterior1 = addShortcut(QStringLiteral("Anterior1"), QKeySequence(Qt::SHIFT | Qt::Key_F3),
                            &TF_Preview::Anterior1Click);
    EstruturaF7 =
        addShortcut(QStringLiteral("EstruturaF7"), QKeySequence(Qt::Key_F7), &TF_Preview::B_EstruturaClick);
}

void TF_Preview::B_LocalizarClick(QObject *)
{
    FindBar->openBar();
    layoutChildren();
}

void TF_Preview::Proximo1Click(QObject *)
{
    if (FindBar->isHidden()) {
        B_LocalizarClick(this);
        return;
    }
    FindBar->findNext();
}

void TF_Preview::Anterior1Click(QObject *)
{
    if (FindBar->isHidden()) {
        B_LocalizarClick(this);
        return;
    }
    FindBar->findPrevious();
}

void TF_Preview::B_EstruturaClick(QObject *)
{
    g_outlineShown = !Estrutura->isVisible();
    Estrutura->setVisible(g_outlineShown);
    B_Estrutura->setChecked(g_outlineShown);
    layoutChildren();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layoutChildren();
    if (!event->spontaneous())
        ui::dispatch(this, [this] { FormShow(this); });
}

void TF_Preview::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    layoutChildren();
}

void TF_Preview::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        layoutChildren();
}

// The tool bar on top, the status line at the bottom and the viewer between them, for the
// size the window has now: on every show, resize and change between maximised and restored,
// so that no part of the window is left blank whichever comes first.
void TF_Preview::layoutChildren()
{
    const QSize size = this->size();
    ToolBar1->setGeometry(0, 0, size.width(), ToolBarHeight);
    Panel1->setGeometry(0, size.height() - StatusHeight, size.width(), StatusHeight);
    int top = ToolBarHeight;
    if (FindBar && FindBar->isVisible()) {
        const int height = FindBar->sizeHint().height();
        FindBar->setGeometry(0, top, size.width(), height);
        top += height;
    }
    const int height = std::max(0, size.height() - top - StatusHeight);
    int left = 0;
    if (Estrutura && Estrutura->isVisible()) {
        left = std::min(OutlineWidth, size.width() / 2);
        Estrutura->setGeometry(0, top, left, height);
    }
    ppViewer1->setGeometry(left, top, size.width() - left, height);
}
