// SPDX-License-Identifier: MIT
#pragma once

#include "NumEdit.h"

#include "ui/cursorguard.h"
#include "ui/widgets/popupmenu.h"
#include "ui/widgets/speedbutton.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLabel>

#include <functional>
#include <optional>

namespace exporting {
class WorkbookLayout;
}
namespace report {
class LinkCursor;
class Report;
class Viewer;
struct PageLink;
} // namespace report
class TPreviewFindBar;
class TPreviewOutline;
namespace ui {
class ProgressWindow;
class Translator;
} // namespace ui

// The module's window for looking at a report on the screen: the page viewer between a tool
// bar (exit, print, page navigation, zoom list) and a status line, with keyboard short-cuts.
// A report form creates it, hands it a report through Execute, and releases it afterwards;
// the report stays the caller's.
//
// Beyond the ERP's window: a find bar under the tool bar (Ctrl+F or "Localizar"; Enter and F3
// to the next hit, Shift with them to the one before; Esc closes the bar before the window),
// and the report's outline in a panel beside the pages (F7 or "Estrutura", shown or hidden
// as last chosen in the session).
//
// Nothing is generated in Execute or on show: the first focus on the page edit NumEdit1
// (which the window gives it, as the first field that can take it) generates the pages,
// once per showing (Executed). A generation error leaves Executed false, so the next focus
// on the page edit tries again.
//
// The first page shows as soon as it is laid out, and the others are laid out while the
// window is in use (the status line counts them): the progress window shows only while the
// person waits, for the first page or for one not laid out yet (a page number, the next or the
// last page, an outline entry). Its Cancelar stops the layout and closes the window, back to
// the one that opened it (cancelado()); closing the window meanwhile stops it too. Printing and
// exporting wait for the last page.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    report::Viewer *ppViewer1;
    QFrame *Panel1;
    QLabel *Label1; // under the viewer's page area; never seen
    QLabel *L_Status;
    QFrame *ToolBar1;
    ui::SpeedButton *B_Imprime;
    ui::SpeedButton *B_Exportar; // the report shown as PDF, or as .xlsx when it has a workbook
    QFrame *ToolButton7;
    ui::SpeedButton *B_Sair;
    QFrame *Panel4;
    QFrame *Panel2;
    ui::SpeedButton *SpeedButton3;
    ui::SpeedButton *SpeedButton4;
    ui::SpeedButton *SpeedButton5;
    ui::SpeedButton *SpeedButton6;
    TNumEdit *NumEdit1;
    QLabel *Label2;
    QFrame *Panel3;
    QLabel *Label3;
    ui::PopupMenu *PopupMenu1;
    QAction *Imprime1;
    QAction *Exportar1; // Ctrl+E
    QAction *N1;
    QAction *Irparapgina1;
    QAction *Zoom1;
    QAction *N3;
    QAction *Sair1;
    QComboBox *AdrockComboBox1;
    // The figures of the page that open what they are made of (double-click, or Enter on the
    // one under the keyboard cursor), when the report form says which (setDetalhe).
    report::LinkCursor *ppLinkCursor;

    // Which figures open (`pode`) and what opening one does (`abre`, given the figure's link
    // and its text); the preview stays as it is meanwhile. Empty functions: none opens.
    void setDetalhe(std::function<bool(const report::PageLink &link)> pode,
                    std::function<void(const report::PageLink &link, const QString &texto)> abre);
    ui::SpeedButton *B_Localizar;
    ui::SpeedButton *B_Estrutura;
    TPreviewFindBar *FindBar = nullptr;
    TPreviewOutline *Estrutura = nullptr;
    QAction *Localizar1;  // Ctrl+F
    QAction *Proximo1;    // F3
    QAction *Anterior1;   // Shift+F3
    QAction *EstruturaF7; // F7

    // Attaches `Report` (not owned) to the viewer and shows the window modally until the
    // user closes it.
    void Execute(report::Report *Report);
    // The workbook of the report shown (not owned); without one, Exportar offers PDF only.
    void setWorkbookLayout(exporting::WorkbookLayout *layout) { m_workbook = layout; }
    exporting::WorkbookLayout *workbookLayout() const { return m_workbook; }

    // Handlers.
    virtual void FormShow(QObject *Sender);
    virtual void NumEdit1Enter(QObject *Sender);
    virtual void NumEdit1Exit(QObject *Sender);
    virtual void NumEdit1KeyDown(QObject *Sender, int &Key, Qt::KeyboardModifiers Shift);
    virtual void ppViewer1PageChange(QObject *Sender);
    virtual void ppViewer1StatusChange(QObject *Sender);
    virtual void SpeedButton3Click(QObject *Sender);
    virtual void SpeedButton4Click(QObject *Sender);
    virtual void SpeedButton5Click(QObject *Sender);
    virtual void SpeedButton6Click(QObject *Sender);
    virtual void AdrockComboBox1Change(QObject *Sender);
    virtual void B_ImprimeClick(QObject *Sender);
    // Asks for a file (PDF, or .xlsx when the report has a workbook) and writes the report
    // shown into it, as the print form's exports write theirs.
    virtual void B_ExportarClick(QObject *Sender);
    virtual void Exportar1Click(QObject *Sender);
    virtual void B_SairClick(QObject *Sender);
    virtual void Imprime1Click(QObject *Sender);
    virtual void Irparapgina1Click(QObject *Sender);
    virtual void Zoom1Click(QObject *Sender);
    virtual void Sair1Click(QObject *Sender);
    virtual void B_LocalizarClick(QObject *Sender);
    virtual void B_EstruturaClick(QObject *Sender);
    virtual void Proximo1Click(QObject *Sender);
    virtual void Anterior1Click(QObject *Sender);

    // Whether the pages have been generated since the window was last shown.
    bool executed() const { return Executed; }
    // The layout of the report was cancelled (its progress window's Cancelar): the preview
    // closed without showing it.
    bool cancelado() const { return m_cancelado; }

    // The pages are being laid out (the window is in use meanwhile).
    bool montando() const { return m_montando; }
    // Closing the window while its pages are laid out stops the layout.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layoutChildren();
    void buildToolBar();
    void buildPopupMenu();
    void buildFindAndOutline();
    QAction *addShortcut(const QString &name, const QKeySequence &shortcut,
                         void (TF_Preview::*handler)(QObject *));
    QAction *addMenuItem(const QString &name, const QString &caption, const QKeySequence &shortcut,
                         void (TF_Preview::*handler)(QObject *));

    void addTranslations();
    // The viewer waits for a page (or no longer does): the layout's window and hourglass.
    void esperaMontagem(bool esperando);

    bool Executed = false;
    bool m_cancelado = false;
    bool m_montando = false;
    bool m_fechando = false;                  // closed while the pages were being laid out
    ui::ProgressWindow *m_montagem = nullptr; // the layout's progress window, while it runs
    std::optional<ui::CursorGuard> m_espera;
    std::function<void(const report::PageLink &, const QString &)> m_abreDetalhe;
    exporting::WorkbookLayout *m_workbook = nullptr;
    ui::Translator *m_translator = nullptr;
};

// The window Preview of the print form made last (the application owns it).
extern TF_Preview *F_Preview;
