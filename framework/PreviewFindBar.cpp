// SPDX-License-Identifier: MIT
#include "PreviewFindBar.h"

#include "PreviewWords.h"

#include "report/pagelist.h"
#include "report/viewer.h"
#include "ui/application.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

// Milliseconds of searching between two turns of the event loop: typing stays smooth.
constexpr int SliceMs = 25;

QToolButton *arrowButton(QWidget *parent, const QString &name, Qt::ArrowType arrow, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

using PreviewWords::Text;

TPreviewFindBar::TPreviewFindBar(report::Viewer *viewer, QWidget *parent) : QFrame(parent), m_viewer(viewer)
{
    setObjectName(QStringLiteral("FindBar"));
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->setSpacing(6);

    auto *caption = new QLabel(PreviewWords::text(Text::FindLabel), this);
    caption->setObjectName(QStringLiteral("L_Localizar"));
    row->addWidget(caption);
    edtLocalizar = new QLineEdit(this);
    edtLocalizar->setObjectName(QStringLiteral("edtLocalizar"));
    edtLocalizar->setMinimumWidth(220);
    edtLocalizar->setClearButtonEnabled(true);
    edtLocalizar->installEventFilter(this);
    caption->setBuddy(edtLocalizar);
    row->addWidget(edtLocalizar);
    B_Anterior =
        arrowButton(this, QStringLiteral("B_Anterior"), Qt::UpArrow, PreviewWords::text(Text::Previous));
    B_Proximo = arrowButton(this, QStringLiteral("B_Proximo"), Qt::DownArrow, PreviewWords::text(Text::Next));
    row->addWidget(B_Anterior);
    row->addWidget(B_Proximo);
    cbMaiusculas = new QCheckBox(PreviewWords::text(Text::MatchCase), this);
    cbMaiusculas->setObjectName(QStringLiteral("cbMaiusculas"));
    cbPalavraInteira = new QCheckBox(PreviewWords::text(Text::WholeWord), this);
    cbPalavraInteira->setObjectName(QStringLiteral("cbPalavraInteira"));
    row->addWidget(cbMaiusculas);
    row->addWidget(cbPalavraInteira);
    L_Resultado = new QLabel(this);
    L_Resultado->setObjectName(QStringLiteral("L_Resultado"));
    L_Resultado->setMinimumWidth(150);
    QFont bold = L_Resultado->font();
    bold.setBold(true);
    L_Resultado->setFont(bold);
    row->addWidget(L_Resultado);
    L_Aviso = new QLabel(this);
    L_Aviso->setObjectName(QStringLiteral("L_Aviso"));
    QPalette note = L_Aviso->palette();
    note.setColor(QPalette::WindowText, QColor(160, 60, 0));
    L_Aviso->setPalette(note);
    row->addWidget(L_Aviso, 1);
    B_Fechar = new QToolButton(this);
    B_Fechar->setObjectName(QStringLiteral("B_Fechar"));
    B_Fechar->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    B_Fechar->setToolTip(PreviewWords::text(Text::Close));
    B_Fechar->setAutoRaise(true);
    B_Fechar->setFocusPolicy(Qt::NoFocus);
    row->addWidget(B_Fechar);

    m_slice.setSingleShot(true);
    m_slice.setInterval(0);
    connect(&m_slice, &QTimer::timeout, this, [this] { ui::dispatch(this, [this] { searchSlice(); }); });
    connect(edtLocalizar, &QLineEdit::textChanged, this,
            [this] { ui::dispatch(this, [this] { restart(); }); });
    connect(cbMaiusculas, &QCheckBox::toggled, this, [this] { ui::dispatch(this, [this] { restart(); }); });
    connect(cbPalavraInteira, &QCheckBox::toggled, this,
            [this] { ui::dispatch(this, [this] { restart(); }); });
    connect(B_Proximo, &QToolButton::clicked, this, [this] { ui::dispatch(this, [this] { findNext(); }); });
    connect(B_Anterior, &QToolButton::clicked, this,
            [this] { ui::dispatch(this, [this] { findPrevious(); }); });
    connect(B_Fechar, &QToolButton::clicked, this, [this] {
        closeBar();
        emit closed();
    });
    connect(viewer, &report::Viewer::pagesChanged, this,
            [this] { ui::dispatch(this, [this] { pagesChanged(); }); });
    connect(viewer, &report::Viewer::pageChanged, this,
            [this] { ui::dispatch(this, [this] { pageShown(); }); });
    // The marks follow the text as the painter draws it at the new scale.
    connect(viewer, &report::Viewer::scaleChanged, this,
            [this] { ui::dispatch(this, [this] { pageShown(); }); });
    hide();
}

TPreviewFindBar::~TPreviewFindBar() = default;

void TPreviewFindBar::openBar()
{
    const bool wasHidden = isHidden();
    setVisible(true);
    edtLocalizar->setFocus(Qt::ShortcutFocusReason);
    edtLocalizar->selectAll();
    if (wasHidden && !edtLocalizar->text().isEmpty())
        restart();
}

void TPreviewFindBar::closeBar()
{
    m_slice.stop();
    m_search.reset();
    m_current = {};
    L_Aviso->clear();
    updateResult();
    if (m_viewer)
        m_viewer->setMarks({});
    setVisible(false);
}

bool TPreviewFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == edtLocalizar && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ui::dispatch(this, [this, key] { step(!(key->modifiers() & Qt::ShiftModifier)); });
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TPreviewFindBar::restart()
{
    m_slice.stop();
    m_current = {};
    L_Aviso->clear();
    const QString pattern = edtLocalizar->text();
    if (pattern.isEmpty() || !m_viewer || !m_viewer->pages()) {
        m_search.reset();
        if (m_viewer)
            m_viewer->setMarks({});
        updateResult();
        return;
    }
    m_search = std::make_unique<report::PageSearch>(
        m_viewer->pages(),
        report::TextMatcher(pattern, {cbMaiusculas->isChecked(), cbPalavraInteira->isChecked()}));
    m_wantFirst = true;
    searchSlice();
}

void TPreviewFindBar::searchSlice()
{
    if (!m_search)
        return;
    m_search->run(SliceMs);
    // The first hit from the page shown on, as soon as one is found.
    if (m_wantFirst && m_search->total() > 0) {
        m_wantFirst = false;
        showHit(m_search->firstFrom(m_viewer->absolutePageNo() - 1));
    } else if (m_viewer) {
        pageShown(); // hits on the page shown, found or not yet counted
    }
    updateResult();
    const auto &pages = m_search->pages();
    const int searchable = pages->isComplete() ? pages->pageCount() : pages->pageCount() - 1;
    // Caught up with a report being laid out: the next pages come with pagesChanged().
    if (m_search->searchedPages() < searchable)
        m_slice.start();
}

void TPreviewFindBar::finishSearch()
{
    while (m_search && m_slice.isActive()) {
        m_slice.stop();
        searchSlice();
    }
}

void TPreviewFindBar::pagesChanged()
{
    if (isHidden() || edtLocalizar->text().isEmpty())
        return;
    if (!m_search || !m_viewer || m_search->pages() != m_viewer->pages()) {
        restart(); // another report, or generated again
    } else if (!m_slice.isActive()) {
        m_slice.start();
    }
}

void TPreviewFindBar::pageShown()
{
    if (!m_viewer || !m_search || isHidden())
        return;
    const int page = m_viewer->absolutePageNo() - 1;
    const auto &pages = *m_search->pages();
    if (page < 0 || page >= pages.pageCount())
        return;
    const report::Page shown = pages.page(page);
    std::vector<report::Viewer::Mark> marks;
    for (const report::PageSearch::Hit &hit : m_search->hitsOn(shown, page))
        marks.push_back(
            report::PageSearch::areas(pages, shown, hit, m_viewer->viewport(), m_viewer->pixelsPerMm()));
    m_viewer->setMarks(std::move(marks), m_current.page == page ? m_current.index : -1);
}

void TPreviewFindBar::showHit(const report::PageSearch::Position &position)
{
    m_current = position;
    if (!position.isValid() || !m_viewer)
        return;
    if (m_viewer->absolutePageNo() != position.page + 1)
        m_viewer->gotoPage(position.page + 1); // marks the hits through pageChanged
    else
        pageShown();
    const int current = m_viewer->currentMark();
    if (current >= 0) {
        // All of it, when it lies in several texts.
        QRectF area;
        for (const QRectF &piece : m_viewer->marks()[size_t(current)])
            area = area.isNull() ? piece : area.united(piece);
        m_viewer->showArea(area);
    }
    updateResult();
}

void TPreviewFindBar::step(bool forwards)
{
    if (!m_search)
        return;
    bool wrapped = false;
    report::PageSearch::Position to;
    if (!m_current.isValid())
        to = m_search->firstFrom(m_viewer ? m_viewer->absolutePageNo() - 1 : 0, &wrapped);
    else
        to = forwards ? m_search->next(m_current, &wrapped) : m_search->previous(m_current, &wrapped);
    m_wantFirst = false;
    L_Aviso->setText(!wrapped ? QString()
                              : PreviewWords::text(forwards ? Text::WrappedToStart : Text::WrappedToEnd));
    showHit(to);
}

void TPreviewFindBar::findNext()
{
    step(true);
}

void TPreviewFindBar::findPrevious()
{
    step(false);
}

void TPreviewFindBar::updateResult()
{
    if (!m_search) {
        L_Resultado->clear();
        return;
    }
    const bool more = !m_search->isFinished();
    if (m_search->total() == 0) {
        L_Resultado->setText(PreviewWords::text(more ? Text::Searching : Text::NotFound));
        return;
    }
    const int hit = m_current.isValid() ? m_search->ordinal(m_current) + 1 : 0;
    L_Resultado->setText(
        PreviewWords::hitOfCount(hit, m_search->total(), m_current.isValid() ? m_current.page + 1 : 0, more));
}
