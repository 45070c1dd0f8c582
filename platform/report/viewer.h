// SPDX-License-Identifier: MIT
#pragma once

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>

#include <limits>
#include <memory>
#include <vector>

namespace report {

class PageList;
class Report;
class ScreenDevice;

// Shows one page of a report at a time on a dead-space background, at a zoom that follows
// the window (page width, whole page) or a fixed percentage. It feeds on the pages its
// report generates to its screen device (printToDevices()), moves from page to page, exposes
// its scroll positions and increments for keyboard handling elsewhere, and prints the
// pages it shows. It never generates by itself: whoever shows it decides when.
class Viewer : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum class ZoomSetting { PageWidth, WholePage, Percentage };
    Q_ENUM(ZoomSetting)

    explicit Viewer(QWidget *parent = nullptr);
    ~Viewer() override;

    // Not owned. Setting one attaches the viewer's screen device to it and clears the pages.
    Report *report() const;
    void setReport(Report *report);
    // Generates the report to its devices, this viewer's included. Failures pass on and
    // leave the pages shown before. Does nothing while the pages shown are being laid out.
    void printToDevices();
    // What the screen device received; also for pages generated elsewhere. A list that is
    // not complete yet is a report being laid out: its first page shows at once, and the
    // same list handed in again (grown, or complete) updates the count without moving.
    void setPages(std::shared_ptr<const PageList> pages);
    std::shared_ptr<const PageList> pages() const { return m_pages; }

    int pageCount() const;
    // The pages that can be shown: all of them, or while the report is laid out those done
    // (the page being laid out is not).
    int pagesDone() const;
    // 1-based; 0 while there are no pages.
    int absolutePageNo() const { return m_page + 1; }
    void firstPage();
    void priorPage();
    void nextPage();
    void lastPage();
    // A number beyond the report goes to its first or last page. While the report is laid
    // out, a page not done yet (the last page: the whole report) is waited for: the viewer
    // shows it when it is done (waitChanged()), keeping the page shown meanwhile.
    void gotoPage(int page);
    // A page not laid out yet was asked for and is not on the screen yet.
    bool waitingForPage() const { return m_wanted > 0; }

    ZoomSetting zoomSetting() const { return m_zoomSetting; }
    void setZoomSetting(ZoomSetting setting);
    // The percentage used with ZoomSetting::Percentage (100 until set); setting it selects
    // that setting.
    int zoomPercentage() const { return m_zoomPercentage; }
    void setZoomPercentage(int percentage);
    // The scale the page is drawn at now, whatever the setting, as a percentage of its
    // real size on this screen.
    double effectiveZoom() const;
    double pixelsPerMm() const { return m_scale; }

    // Pixels around the page.
    int deadSpace() const { return m_deadSpace; }
    void setDeadSpace(int pixels);

    // Scroll positions in pixels, from 0 to the bottom (right) end; setting one outside
    // that range clamps it. An increment is the step of one arrow key.
    int verticalPosition() const;
    void setVerticalPosition(int position);
    int verticalBottom() const;
    int verticalIncrement() const;
    int horizontalPosition() const;
    void setHorizontalPosition(int position);
    int horizontalEnd() const;
    int horizontalIncrement() const;

    // "Página 2 de 7"; "Página 2 de … (57 páginas montadas)" while the report is laid out;
    // empty while there are no pages.
    QString status() const;

    // Prints the pages shown (generating them first if there are none) on the printer,
    // with the print dialog unless the report turned it off; the dialog offers the page on
    // the screen. False when cancelled. Failures raise core::Error.
    bool print();

    // Where the current page is drawn in the viewport, in pixels.
    QRect pageRect() const;

    // Marks on the page shown (found texts), each of one area or more (a text found across
    // two printed items), in millimetres from the sheet's corner; `current` (an index into
    // them, -1 for none) stands out. Another page clears them.
    using Mark = std::vector<QRectF>;
    void setMarks(std::vector<Mark> marks, int current = -1);
    const std::vector<Mark> &marks() const { return m_marks; }
    int currentMark() const { return m_currentMark; }
    // Scrolls so that `area` (millimetres) of the page shown is in view, a third down the
    // window when it was not.
    void showArea(const QRectF &area);
    // Scrolls so that the height `y` (millimetres) of the page shown is at the window's top.
    void showHeight(double y);

signals:
    void pageChanged(int page);
    void statusChanged(const QString &status);
    // The pages shown changed: another report, or the one being laid out grew or is done.
    void pagesChanged();
    // The page is drawn at another scale (zoom, window size).
    void scaleChanged();
    // While a report is laid out: true when a page not done yet was asked for, false once
    // it shows, when the first page shows, and when the layout ends without it.
    void waitChanged(bool waiting);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void relayout();
    void followGeneration();
    // The pages shown are those of a report still being laid out.
    bool layingOut() const;
    double computeScale() const;
    void showPage(int index);
    void waitFor(int page);
    // Shows the page waited for once it is done (all of them when the report is complete).
    void showWanted();
    const QPixmap &renderedPage();

    QPointer<Report> m_report;
    std::unique_ptr<ScreenDevice> m_screen;
    std::shared_ptr<const PageList> m_pages;
    int m_page = -1;
    ZoomSetting m_zoomSetting = ZoomSetting::PageWidth;
    int m_zoomPercentage = 100;
    int m_deadSpace = 30;
    double m_scale = 1;
    QPixmap m_cache;
    int m_cachePage = -1;
    double m_cacheScale = 0;
    QElapsedTimer m_progressClock;
    // While a report is laid out: the pages shown before and the page they were on.
    struct Shown
    {
        std::shared_ptr<const PageList> pages;
        int page = -1;
    };
    Shown m_before;
    int m_done = 0;   // pages done of a report being laid out
    int m_wanted = 0; // the page waited for (1-based), 0 for none
    static constexpr int LastPage = std::numeric_limits<int>::max();
    std::vector<Mark> m_marks;
    int m_currentMark = -1;
};

} // namespace report
