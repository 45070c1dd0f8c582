// SPDX-License-Identifier: MIT
// The preview's find bar and outline panel, driven by key presses as a person would.
#include "reportfixture.h"

#include "PreviewFindBar.h"
#include "PreviewOutline.h"
#include "U_Preview.h"

#include "report/pagesearch.h"
#include "report/subreport.h"
#include "report/viewer.h"
#include "ui/application.h"
#include "ui/messagedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTest>
#include <QTreeWidgetItemIterator>

using namespace Qt::StringLiterals;
using fixture::Fixture;
using fixture::row;
using fixture::Rows;

namespace {

// Four teams of eight agents, five lines each: about ten A4 pages.
Rows manyRows()
{
    Rows rows;
    for (int team = 1; team <= 4; ++team)
        for (int agent = 0; agent < 8; ++agent)
            for (int line = 0; line < 5; ++line)
                rows << row(team, u"%1 Agente Conceição %1"_s.arg(team * 10 + agent), 5, 1234.56 + line, 1);
    return rows;
}

struct NamedReport
{
    Fixture fixture{manyRows()};
    NamedReport()
    {
        fixture.report.pageSetup().setPaperSize(QSizeF(210, 297));
        fixture.report.pageSetup().setOrientation(QPageLayout::Portrait);
        fixture.report.setPagesInMemory(2);
        fixture.team->setOutlineField(u"EQUIPE"_s);
        fixture.agent->setOutlineField(u"AGENTE"_s);
        auto *sub = static_cast<report::Subreport *>(fixture.report.findComponent(u"subResumo"_s));
        sub->report().band(report::BandType::Title)->setOutlineTitle(u"Resumo"_s);
        sub->report().band(report::BandType::Summary)->setOutlineTitle(u"Total Geral"_s);
    }
};

int naiveCount(const report::PageList &pages, const report::TextMatcher &matcher)
{
    int n = 0;
    for (int p = 0; p < pages.pageCount(); ++p)
        for (const report::PageItem &item : pages.page(p).items)
            if (item.kind == report::PageItem::Kind::Text)
                n += matcher.count(item.text);
    return n;
}

} // namespace

class tst_PreviewFind : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void ctrlFOpensAndEscClosesBarThenWindow();
    void typingFindsOnEveryPage_data();
    void typingFindsOnEveryPage();
    void enterAndF3StepThroughHits();
    void phraseAcrossTextsIsMarkedInEachPiece();
    void wrapsWithANote();
    void currentHitInViewAtAnyZoom_data();
    void currentHitInViewAtAnyZoom();
    void searchesPagesAsTheyAreLaidOut();
    void outlineTogglesWithF7AndLastsTheSession();
    void outlineNodesOpenTheirPageAndFollowThePages();
    void outlineFillsWhileLaidOut();
    void wordsInEachLanguage();

private:
    void open(bool generate = true);
    TPreviewFindBar *bar() const { return m_form->FindBar; }
    QString result() const { return bar()->L_Resultado->text(); }
    void type(const QString &text);

    ui::Application *m_app = nullptr;
    QStringList m_exceptions;
    std::unique_ptr<NamedReport> m_report;
    std::unique_ptr<TF_Preview> m_form;
};

void tst_PreviewFind::initTestCase()
{
    ui::MessageDialog::setNonInteractive(true);
    m_app = new ui::Application(this);
    m_app->setOnException(
        [this](QObject *, const std::exception &error) { m_exceptions << ui::exceptionMessage(error); });
}

void tst_PreviewFind::init()
{
    m_exceptions.clear();
    m_report = std::make_unique<NamedReport>();
    m_form = std::make_unique<TF_Preview>();
}

void tst_PreviewFind::cleanup()
{
    QVERIFY2(m_exceptions.isEmpty(), qPrintable(m_exceptions.join(u'\n')));
    m_form.reset();
    m_report.reset();
}

void tst_PreviewFind::open(bool generate)
{
    m_form->ppViewer1->setReport(&m_report->fixture.report);
    m_form->show();
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    if (generate)
        QTRY_VERIFY(m_form->ppViewer1->pages() && m_form->ppViewer1->pages()->isComplete());
}

void tst_PreviewFind::type(const QString &text)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(QApplication::focusWidget(), bar()->edtLocalizar);
    QTest::keyClicks(bar()->edtLocalizar, text);
    bar()->finishSearch();
}

void tst_PreviewFind::ctrlFOpensAndEscClosesBarThenWindow()
{
    open();
    QVERIFY(bar()->isHidden());
    const QRect viewerBefore = m_form->ppViewer1->geometry();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar()->isVisible());
    QCOMPARE(QApplication::focusWidget(), bar()->edtLocalizar);
    // Under the tool bar, above the pages.
    QCOMPARE(bar()->geometry().top(), m_form->ToolBar1->geometry().bottom() + 1);
    QCOMPARE(m_form->ppViewer1->geometry().top(), bar()->geometry().bottom() + 1);
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_Escape);
    QVERIFY(bar()->isHidden());
    QVERIFY(m_form->isVisible());
    QCOMPARE(m_form->ppViewer1->geometry(), viewerBefore);
    QCOMPARE(QApplication::focusWidget(), m_form->NumEdit1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!m_form->isVisible());
}

void tst_PreviewFind::typingFindsOnEveryPage_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::newRow("accents and case ignored") << u"conceicao"_s << false << false;
    QTest::newRow("case-sensitive, none in lower case") << u"conceicao"_s << true << false;
    QTest::newRow("a figure as printed") << u"1.234,56"_s << false << false;
    QTest::newRow("whole word") << u"agente"_s << false << true;
    QTest::newRow("no such text") << u"xyzzy"_s << false << false;
}

void tst_PreviewFind::typingFindsOnEveryPage()
{
    QFETCH(QString, typed);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    open();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    bar()->cbMaiusculas->setChecked(matchCase);
    bar()->cbPalavraInteira->setChecked(wholeWord);
    type(typed);
    const auto pages = m_form->ppViewer1->pages();
    const int expected = naiveCount(*pages, report::TextMatcher(typed, {matchCase, wholeWord}));
    QVERIFY(bar()->search()->isFinished());
    QCOMPARE(bar()->search()->total(), expected);
    if (expected == 0) {
        QCOMPARE(result(), u"Não encontrado"_s);
        QVERIFY(m_form->ppViewer1->marks().empty());
        return;
    }
    // The first hit is shown and marked, the other hits of its page too.
    const int page = bar()->current().page + 1;
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), page);
    QCOMPARE(result(), u"1 de %1 · página %2"_s.arg(expected).arg(page));
    QCOMPARE(int(m_form->ppViewer1->marks().size()), bar()->search()->hitsOnPage(page - 1));
    QCOMPARE(m_form->ppViewer1->currentMark(), 0);
}

void tst_PreviewFind::enterAndF3StepThroughHits()
{
    open();
    type(u"AGENTE"_s);
    const int total = bar()->search()->total();
    QVERIFY(total > 10);
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_Return);
    QVERIFY(result().startsWith(u"2 de %1"_s.arg(total)));
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_F3);
    QVERIFY(result().startsWith(u"3 de %1"_s.arg(total)));
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(result().startsWith(u"2 de %1"_s.arg(total)));
    // F3 works from the page edit as well; every hit is visited once, page after page.
    m_form->NumEdit1->setFocus();
    int lastPage = 0;
    for (int k = 3; k <= total; ++k) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        QCOMPARE(bar()->search()->ordinal(bar()->current()) + 1, k);
        QVERIFY(bar()->current().page + 1 >= lastPage);
        lastPage = bar()->current().page + 1;
        QCOMPARE(m_form->ppViewer1->absolutePageNo(), lastPage);
        QCOMPARE(m_form->NumEdit1->Value(), double(lastPage));
    }
    QVERIFY(lastPage > 3);
    QVERIFY(bar()->L_Aviso->text().isEmpty());
}

// The page header prints "Empresa:" and the company as two texts side by side: typed as one
// reads it, the phrase is found on every page and marked in both texts.
void tst_PreviewFind::phraseAcrossTextsIsMarkedInEachPiece()
{
    open();
    type(u"empresa: (1) emp"_s);
    const int pages = m_form->ppViewer1->pageCount();
    QCOMPARE(bar()->search()->total(), pages);
    QCOMPARE(result(), u"1 de %1 · página 1"_s.arg(pages));
    const report::Viewer *viewer = m_form->ppViewer1;
    QCOMPARE(int(viewer->marks().size()), 1);
    const report::Viewer::Mark &mark = viewer->marks().front();
    QCOMPARE(int(mark.size()), 2);
    // "Empresa:" ends at its box's edge, 20 mm into the band (5 mm of margin); the company
    // starts 1 mm after it.
    QVERIFY2(qAbs(mark[0].right() - 25) < 0.3, qPrintable(QString::number(mark[0].right())));
    QVERIFY2(qAbs(mark[1].left() - 26) < 0.3, qPrintable(QString::number(mark[1].left())));
    QCOMPARE(mark[0].top(), mark[1].top());
    QVERIFY(mark[1].width() > 2 && mark[1].width() < mark[0].width() * 3);
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_F3);
    QCOMPARE(result(), u"2 de %1 · página 2"_s.arg(pages));
    QCOMPARE(viewer->absolutePageNo(), 2);
    QCOMPARE(int(viewer->marks().front().size()), 2);
}

void tst_PreviewFind::wrapsWithANote()
{
    open();
    type(u"Equipe Sul"_s);
    const int total = bar()->search()->total();
    QVERIFY(total >= 2);
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(bar()->search()->ordinal(bar()->current()) + 1, total);
    QCOMPARE(bar()->L_Aviso->text(), u"Início do relatório: continuou do fim"_s);
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_F3);
    QCOMPARE(bar()->search()->ordinal(bar()->current()), 0);
    QCOMPARE(bar()->L_Aviso->text(), u"Fim do relatório: continuou do início"_s);
    QTest::keyClick(bar()->edtLocalizar, Qt::Key_F3);
    QVERIFY(bar()->L_Aviso->text().isEmpty());
}

void tst_PreviewFind::currentHitInViewAtAnyZoom_data()
{
    QTest::addColumn<QString>("zoom");
    for (const char *zoom : {"Largura da Página", "Página Inteira", "50%", "100%", "150%"})
        QTest::newRow(zoom) << QString::fromUtf8(zoom);
}

void tst_PreviewFind::currentHitInViewAtAnyZoom()
{
    QFETCH(QString, zoom);
    open();
    m_form->AdrockComboBox1->setCurrentText(zoom);
    m_form->AdrockComboBox1Change(m_form->AdrockComboBox1);
    type(u"Total Geral"_s);
    QCOMPARE(bar()->search()->total(), 1);
    // The summary is at the foot of the last page: the view scrolled to it.
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), m_form->ppViewer1->pageCount());
    const report::Viewer *viewer = m_form->ppViewer1;
    QCOMPARE(int(viewer->marks().at(size_t(viewer->currentMark())).size()), 1);
    const QRectF mark = viewer->marks().at(size_t(viewer->currentMark())).front();
    const QRect page = viewer->pageRect();
    const double scale = viewer->pixelsPerMm();
    const QRectF pixels(page.x() + mark.x() * scale, page.y() + mark.y() * scale, mark.width() * scale,
                        mark.height() * scale);
    QVERIFY2(QRectF(viewer->viewport()->rect()).contains(pixels),
             qPrintable(
                 u"%1,%2 %3x%4"_s.arg(pixels.x()).arg(pixels.y()).arg(pixels.width()).arg(pixels.height())));
    // The mark covers the text "Total Geral" and not much more.
    QVERIFY(mark.width() > 10 && mark.width() < 30);
}

void tst_PreviewFind::searchesPagesAsTheyAreLaidOut()
{
    open();
    type(u"agente"_s);
    const auto first = m_form->ppViewer1->pages();
    // The report is laid out again with the bar open: the search follows the new pages
    // while they come, and their hits join the count.
    QList<int> searched;
    QList<bool> complete;
    connect(m_form->ppViewer1, &report::Viewer::pagesChanged, this, [&] {
        if (!bar()->search())
            return;
        complete << bar()->search()->pages()->isComplete();
        searched << bar()->search()->searchedPages();
    });
    m_form->ppViewer1->printToDevices();
    const auto again = m_form->ppViewer1->pages();
    QVERIFY(again != first && again->isComplete());
    QVERIFY(complete.contains(false));
    bar()->finishSearch();
    QCOMPARE(bar()->search()->pages(), again);
    QVERIFY(bar()->search()->isFinished());
    QCOMPARE(bar()->search()->total(), naiveCount(*again, report::TextMatcher(u"agente"_s)));
}

void tst_PreviewFind::outlineTogglesWithF7AndLastsTheSession()
{
    open();
    const bool before = m_form->Estrutura->isVisible();
    // Hidden, the panel has made no items; shown, it has them all.
    QCOMPARE(m_form->Estrutura->topLevelItemCount() > 0, before);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    QCOMPARE(m_form->Estrutura->isVisible(), !before);
    QCOMPARE(m_form->Estrutura->topLevelItemCount() > 0, true);
    QCOMPARE(m_form->B_Estrutura->isChecked(), !before);
    if (m_form->Estrutura->isVisible()) {
        QCOMPARE(m_form->ppViewer1->geometry().left(), m_form->Estrutura->geometry().right() + 1);
    } else {
        QCOMPARE(m_form->ppViewer1->geometry().left(), 0);
    }
    // The next preview of the session opens as this one was left.
    TF_Preview next;
    QCOMPARE(next.Estrutura->isVisibleTo(&next), !before);
    m_form->B_Estrutura->click();
    QCOMPARE(m_form->Estrutura->isVisible(), before);
    TF_Preview third;
    QCOMPARE(third.Estrutura->isVisibleTo(&third), before);
}

void tst_PreviewFind::outlineNodesOpenTheirPageAndFollowThePages()
{
    open();
    if (!m_form->Estrutura->isVisible())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    TPreviewOutline *tree = m_form->Estrutura;
    const report::Outline &outline = m_form->ppViewer1->pages()->outline();
    QCOMPARE(tree->topLevelItemCount(), 4 + 2);
    QCOMPARE(tree->topLevelItem(0)->text(0), u"Equipe Norte"_s);
    QCOMPARE(tree->topLevelItem(0)->childCount(), 8);
    QCOMPARE(tree->topLevelItem(4)->text(0), u"Resumo"_s);
    QCOMPARE(tree->topLevelItem(5)->text(0), u"Total Geral"_s);
    // An agent of the third team: a click shows its page with its first line in view.
    QTreeWidgetItem *agent = tree->topLevelItem(2)->child(5);
    const report::Outline::Node &node = outline.node(TPreviewOutline::nodeOf(agent));
    QCOMPARE(agent->text(1), QString::number(node.page + 1));
    tree->scrollToItem(agent);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(agent).center());
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), node.page + 1);
    const int top = int(m_form->ppViewer1->deadSpace() + node.y * m_form->ppViewer1->pixelsPerMm());
    QVERIFY(m_form->ppViewer1->verticalPosition() <= top);
    QVERIFY(m_form->ppViewer1->verticalPosition() + m_form->ppViewer1->viewport()->height() > top);
    QCOMPARE(tree->currentItem(), agent);
    // Enter on another node.
    tree->setFocus();
    tree->setCurrentItem(tree->topLevelItem(0));
    QTest::keyClick(tree, Qt::Key_Return);
    QCOMPARE(m_form->ppViewer1->absolutePageNo(), outline.node(0).page + 1);
    // Paging selects the first node of the page shown; scrolling down, the node of what
    // shows at the top of the view: the one that started last before it.
    const auto expectedAtTop = [&] {
        const report::Viewer *v = m_form->ppViewer1;
        if (v->verticalPosition() == 0) {
            for (int i = 0; i < outline.size(); ++i)
                if (outline.node(i).page == v->absolutePageNo() - 1)
                    return i;
        }
        const double top = std::max(0, v->verticalPosition() - v->deadSpace()) / v->pixelsPerMm() + 0.5;
        int found = -1;
        for (int i = 0; i < outline.size(); ++i) {
            const report::Outline::Node &n = outline.node(i);
            if (n.page < v->absolutePageNo() - 1 || (n.page == v->absolutePageNo() - 1 && n.y <= top))
                found = i;
        }
        return found;
    };
    // A team and its first agent start at the same place: either stands for it.
    const auto where = [&](int node) {
        return node < 0 ? QPointF(-1, -1) : QPointF(outline.node(node).page, outline.node(node).y);
    };
    QSet<int> seen;
    for (int page = 1; page <= m_form->ppViewer1->pageCount(); ++page) {
        m_form->ppViewer1->gotoPage(page);
        QCOMPARE(where(TPreviewOutline::nodeOf(tree->currentItem())), where(expectedAtTop()));
        seen << TPreviewOutline::nodeOf(tree->currentItem());
        m_form->ppViewer1->setVerticalPosition(m_form->ppViewer1->verticalBottom());
        QCOMPARE(where(TPreviewOutline::nodeOf(tree->currentItem())), where(expectedAtTop()));
        seen << TPreviewOutline::nodeOf(tree->currentItem());
    }
    QVERIFY(seen.size() > m_form->ppViewer1->pageCount());
    m_form->ppViewer1->firstPage();
    QCOMPARE(where(TPreviewOutline::nodeOf(tree->currentItem())), where(0));
}

void tst_PreviewFind::outlineFillsWhileLaidOut()
{
    open();
    if (!m_form->Estrutura->isVisible())
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F7);
    TPreviewOutline *tree = m_form->Estrutura;
    // Laid out again: the tree starts afresh and grows with the pages, not at the end only.
    QList<int> nodesWhileLaidOut;
    connect(m_form->ppViewer1, &report::Viewer::pagesChanged, this, [&] {
        const auto pages = m_form->ppViewer1->pages();
        if (pages && !pages->isComplete()) {
            int items = 0;
            for (QTreeWidgetItemIterator it(tree); *it; ++it)
                ++items;
            nodesWhileLaidOut << items;
            QCOMPARE(items, pages->outline().size());
        }
    });
    m_form->ppViewer1->printToDevices();
    QVERIFY(nodesWhileLaidOut.size() >= 2);
    QVERIFY(nodesWhileLaidOut.first() < nodesWhileLaidOut.last());
    int items = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++items;
    QCOMPARE(items, m_form->ppViewer1->pages()->outline().size());
    // Every page number shown is the node's page once laid out (nodes move with their group).
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        const int node = TPreviewOutline::nodeOf(*it);
        QCOMPARE((*it)->text(1), QString::number(m_form->ppViewer1->pages()->outline().node(node).page + 1));
    }
}

void tst_PreviewFind::wordsInEachLanguage()
{
    for (int language : {1, 2, 3}) {
        ui::MessageDialog::setLanguage(language);
        TF_Preview form;
        const QStringList expected = QStringList{u"Localizar"_s, u"Buscar"_s, u"Find"_s};
        const QStringList outline = QStringList{u"Estrutura"_s, u"Estructura"_s, u"Outline"_s};
        QCOMPARE(form.B_Localizar->text(), expected[language - 1]);
        QCOMPARE(form.B_Estrutura->text(), outline[language - 1]);
        QVERIFY(form.B_Localizar->toolTip().contains(u"Ctrl+F"_s));
        QVERIFY(!form.B_Localizar->icon().isNull());
        QVERIFY(!form.FindBar->cbMaiusculas->text().isEmpty());
    }
    ui::MessageDialog::setLanguage(1);
    // The ERP's own captions stay as they are.
    TF_Preview form;
    QCOMPARE(form.B_Sair->text(), u"&Sair"_s);
    QCOMPARE(form.Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    for (QAction *item : form.PopupMenu1->actions())
        QVERIFY(item->shortcut() != QKeySequence(Qt::Key_F7) && item->objectName() != u"Localizar1"_s);
}

QTEST_MAIN(tst_PreviewFind)
#include "tst_previewfind.moc"
