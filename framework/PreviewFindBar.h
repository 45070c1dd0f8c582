// SPDX-License-Identifier: MIT
#pragma once

#include "report/pagesearch.h"

#include <QFrame>
#include <QPointer>
#include <QTimer>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolButton;

namespace report {
class Viewer;
}

// The preview's find bar, under its tool bar: finds what is typed on every page of the report
// as it is typed (report::PageSearch, a slice at a time between the window's events, so the
// first hit shows at once and the count grows to the total), goes from hit to hit (Enter and
// F3 forwards, Shift with them backwards, wrapping at the ends with a note), shows "k de N"
// and the hit's page, and marks every hit on the page shown, the current one apart. A report
// still being laid out is searched as its pages come.
class TPreviewFindBar : public QFrame
{
    Q_OBJECT
public:
    explicit TPreviewFindBar(report::Viewer *viewer, QWidget *parent = nullptr);
    ~TPreviewFindBar() override;

    QLineEdit *edtLocalizar;
    QToolButton *B_Anterior;
    QToolButton *B_Proximo;
    QCheckBox *cbMaiusculas;
    QCheckBox *cbPalavraInteira;
    QLabel *L_Resultado;
    QLabel *L_Aviso;
    QToolButton *B_Fechar;

    // Shows the bar with the text to find selected and the cursor in it.
    void openBar();
    // Hides the bar and the marks; the text stays for the next time.
    void closeBar();

    void findNext();
    void findPrevious();

    // For tests and the window: the search going on (nullptr while the text is empty).
    const report::PageSearch *search() const { return m_search.get(); }
    report::PageSearch::Position current() const { return m_current; }
    // Searches what is left at once (tests; a window leaves it to its event loop).
    void finishSearch();

signals:
    // The bar was closed from within (its button); the window gives the focus back.
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void restart();
    void searchSlice();
    void pagesChanged();
    void pageShown();
    void showHit(const report::PageSearch::Position &position);
    void updateResult();
    void step(bool forwards);

    QPointer<report::Viewer> m_viewer;
    std::unique_ptr<report::PageSearch> m_search;
    report::PageSearch::Position m_current;
    bool m_wantFirst = false; // the first hit found is shown
    QTimer m_slice;
};
