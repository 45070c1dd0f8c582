// SPDX-License-Identifier: MIT
#include "viewer.h"

#include "report/pagelist.h"
#include "report/pagepainter.h"
#include "report/printerdevice.h"
#include "report/report.h"
#include "report/screendevice.h"
#include "report/wording.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// An arrow key moves a twentieth of the visible height (or width).
constexpr int StepsPerView = 20;
// While a report is laid out, the window is brought up to date this often (milliseconds).
constexpr qint64 ProgressInterval = 250;

} // namespace

Viewer::Viewer(QWidget *parent)
    : QAbstractScrollArea(parent),
      m_screen(std::make_unique<ScreenDevice>(
          [this](const std::shared_ptr<const PageList> &pages) { setPages(pages); }))
{
    setFrameShape(QFrame::NoFrame);
    // Nothing to look at, nothing to focus: the window's first field takes the focus.
    setFocusPolicy(Qt::NoFocus);
    relayout();
}

Viewer::~Viewer()
{
    if (m_report)
        m_report->detachDevice(m_screen.get());
}

Report *Viewer::report() const
{
    return m_report;
}

void Viewer::setReport(Report *report)
{
    if (m_report == report)
        return;
    if (m_report)
        m_report->detachDevice(m_screen.get());
    m_report = report;
    if (m_report)
        m_report->attachDevice(m_screen.get());
    setPages(nullptr);
}

void Viewer::printToDevices()
{
    // Asked again while the pages shown are still being laid out (the window keeps handling
    // its events meanwhile): those pages are the answer.
    if (m_report && !layingOut())
        m_report->printToDevices();
}

void Viewer::setPages(std::shared_ptr<const PageList> pages)
{
    if (pages && pages == m_pages) {
        followGeneration();
        emit pagesChanged();
        return;
    }
    // Another list, or the one laid out gone (its layout failed): no page is waited for now.
    const bool wasWaiting = m_wanted > 0;
    m_wanted = 0;
    int page = 0;
    if (pages && !pages->isComplete()) {
        // A generation starts: what was shown comes back if it fails.
        if (!layingOut())
            m_before = {m_pages, m_page};
    } else if (pages == m_before.pages) {
        page = std::max(0, m_before.page);
        m_before = {};
    }
    m_pages = std::move(pages);
    m_done = pageCount();
    m_page = -1;
    m_cachePage = -1;
    m_marks.clear();
    m_currentMark = -1;
    setFocusPolicy(pageCount() > 0 ? Qt::ClickFocus : Qt::NoFocus);
    relayout();
    if (pageCount() > 0) {
        showPage(std::min(page, pageCount() - 1));
    } else {
        viewport()->update();
        emit pageChanged(0);
        emit statusChanged(status());
    }
    // The first page of a layout is on the screen: nobody waits for the report any more
    // (said before the events below, in which the person may ask for another page).
    if (layingOut() || wasWaiting)
        emit waitChanged(false);
    if (layingOut()) {
        // The first page of a report still being laid out: on the screen now, not when
        // the last page is done.
        viewport()->repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_progressClock.start();
    }
    emit pagesChanged();
}

bool Viewer::layingOut() const
{
    return m_pages && !m_pages->isComplete();
}

void Viewer::followGeneration()
{
    m_done = pageCount();
    if (m_pages->isComplete()) {
        // The page count is known now, on the pages and in the status.
        m_before = {};
        m_cachePage = -1;
        viewport()->update();
        showWanted();
        emit statusChanged(status());
        return;
    }
    showWanted();
    // The window keeps painting (the page shown, the growing count) while the report is laid
    // out. What the user does waits for the next turn of whoever shows the work, if it lets
    // the user go on meanwhile (the progress window in the background), or until the end.
    if (m_progressClock.isValid() && m_progressClock.elapsed() < ProgressInterval)
        return;
    emit statusChanged(status());
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_progressClock.start();
}

int Viewer::pageCount() const
{
    return m_pages ? m_pages->pageCount() : 0;
}

void Viewer::firstPage()
{
    gotoPage(1);
}

void Viewer::priorPage()
{
    gotoPage(absolutePageNo() - 1);
}

void Viewer::nextPage()
{
    gotoPage(absolutePageNo() + 1);
}

int Viewer::pagesDone() const
{
    return layingOut() ? m_done : pageCount();
}

void Viewer::lastPage()
{
    if (layingOut())
        waitFor(LastPage);
    else
        gotoPage(pageCount());
}

void Viewer::gotoPage(int page)
{
    if (pageCount() == 0)
        return;
    if (layingOut() && page > m_done) {
        waitFor(page);
        return;
    }
    const int index = std::clamp(page, 1, pagesDone()) - 1;
    // The page on the screen asked for again (the page edit left as the progress window
    // takes the focus) changes nothing; another one done shows and ends the wait.
    if (index == m_page)
        return;
    const bool wasWaiting = m_wanted > 0;
    m_wanted = 0;
    showPage(index);
    if (wasWaiting)
        emit waitChanged(false);
}

void Viewer::waitFor(int page)
{
    const bool wasWaiting = m_wanted > 0;
    m_wanted = page;
    if (!wasWaiting)
        emit waitChanged(true);
}

void Viewer::showWanted()
{
    if (m_wanted <= 0 || (layingOut() && m_done < m_wanted))
        return;
    const int page = std::min(m_wanted, pageCount());
    m_wanted = 0;
    showPage(page - 1);
    // On the screen now, not at the next turn of the window.
    viewport()->repaint();
    emit waitChanged(false);
}

void Viewer::showPage(int index)
{
    if (index == m_page)
        return;
    m_page = index;
    m_marks.clear();
    m_currentMark = -1;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(absolutePageNo());
    emit statusChanged(status());
}

void Viewer::setZoomSetting(ZoomSetting setting)
{
    m_zoomSetting = setting;
    relayout();
}

void Viewer::setZoomPercentage(int percentage)
{
    m_zoomPercentage = std::max(1, percentage);
    m_zoomSetting = ZoomSetting::Percentage;
    relayout();
}

double Viewer::effectiveZoom() const
{
    return m_scale / (logicalDpiX() / 25.4) * 100;
}

void Viewer::setDeadSpace(int pixels)
{
    m_deadSpace = std::max(0, pixels);
    relayout();
}

int Viewer::verticalPosition() const
{
    return verticalScrollBar()->value();
}

void Viewer::setVerticalPosition(int position)
{
    verticalScrollBar()->setValue(std::clamp(position, 0, verticalBottom()));
}

int Viewer::verticalBottom() const
{
    return verticalScrollBar()->maximum();
}

int Viewer::verticalIncrement() const
{
    return verticalScrollBar()->singleStep();
}

int Viewer::horizontalPosition() const
{
    return horizontalScrollBar()->value();
}

void Viewer::setHorizontalPosition(int position)
{
    horizontalScrollBar()->setValue(std::clamp(position, 0, horizontalEnd()));
}

int Viewer::horizontalEnd() const
{
    return horizontalScrollBar()->maximum();
}

int Viewer::horizontalIncrement() const
{
    return horizontalScrollBar()->singleStep();
}

QString Viewer::status() const
{
    if (pageCount() == 0)
        return QString();
    if (layingOut())
        return Wording::pageOfCount(absolutePageNo(), -1) + QStringLiteral(" (") +
               Wording::pagesLaidOut(m_done) + QLatin1Char(')');
    return Wording::pageOfCount(absolutePageNo(), pageCount());
}

bool Viewer::print()
{
    // Not before the last page is done: the printer would get a report without its end.
    if (layingOut())
        return false;
    if (!m_pages && m_report)
        printToDevices();
    if (!m_pages)
        return false;
    PrinterDevice device;
    device.setShowDialog(m_report ? m_report->showPrintDialog() : true);
    device.setCurrentPage(absolutePageNo());
    return device.print(m_pages);
}

double Viewer::computeScale() const
{
    if (!m_pages)
        return 1;
    const double width = m_pages->setup.pageWidth();
    const double height = m_pages->setup.pageHeight();
    const QSize room = maximumViewportSize(); // without scroll bars
    const double dead = 2.0 * m_deadSpace;
    double scale = 1;
    switch (m_zoomSetting) {
    case ZoomSetting::Percentage:
        scale = m_zoomPercentage / 100.0 * logicalDpiX() / 25.4;
        break;
    case ZoomSetting::WholePage:
        scale = std::min((room.width() - dead) / width, (room.height() - dead) / height);
        break;
    case ZoomSetting::PageWidth:
        scale = (room.width() - dead) / width;
        if (height * scale + dead > room.height()) {
            // Taller than the window: the vertical scroll bar takes its share of the width,
            // unless the page then fits, which would make the bar needless; then the page
            // fills the height instead.
            const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
            const double narrower = (room.width() - bar - dead) / width;
            scale = height * narrower + dead > room.height() ? narrower : (room.height() - dead) / height;
        }
        break;
    }
    return std::max(scale, 0.01);
}

void Viewer::relayout()
{
    const double oldScale = m_scale;
    m_scale = computeScale();
    const QSize view = viewport()->size();
    int contentWidth = 0;
    int contentHeight = 0;
    if (pageCount() > 0) {
        contentWidth = int(std::ceil(m_pages->setup.pageWidth() * m_scale)) + 2 * m_deadSpace;
        contentHeight = int(std::ceil(m_pages->setup.pageHeight() * m_scale)) + 2 * m_deadSpace;
    }
    // Keep the same part of the page in view when the scale changes.
    const double fraction = verticalBottom() > 0 ? double(verticalPosition()) / verticalBottom() : 0;
    QScrollBar *h = horizontalScrollBar();
    h->setRange(0, std::max(0, contentWidth - view.width()));
    h->setPageStep(view.width());
    h->setSingleStep(std::max(1, view.width() / StepsPerView));
    QScrollBar *v = verticalScrollBar();
    v->setRange(0, std::max(0, contentHeight - view.height()));
    v->setPageStep(view.height());
    v->setSingleStep(std::max(1, view.height() / StepsPerView));
    if (oldScale != m_scale)
        v->setValue(int(std::lround(fraction * v->maximum())));
    viewport()->update();
    if (oldScale != m_scale)
        emit scaleChanged();
}

QRect Viewer::pageRect() const
{
    if (pageCount() == 0)
        return QRect();
    const int width = int(std::lround(m_pages->setup.pageWidth() * m_scale));
    const int height = int(std::lround(m_pages->setup.pageHeight() * m_scale));
    const QSize view = viewport()->size();
    // Centred while it fits, scrolled with its dead space around it when it does not.
    const int x = width + 2 * m_deadSpace <= view.width() ? (view.width() - width) / 2
                                                          : m_deadSpace - horizontalPosition();
    const int y = height + 2 * m_deadSpace <= view.height() ? (view.height() - height) / 2
                                                            : m_deadSpace - verticalPosition();
    return QRect(x, y, width, height);
}

const QPixmap &Viewer::renderedPage()
{
    const qreal ratio = devicePixelRatioF();
    if (m_cachePage == m_page && m_cacheScale == m_scale && m_cache.devicePixelRatio() == ratio)
        return m_cache;
    const QSize size = pageRect().size();
    m_cache = QPixmap(size * ratio);
    m_cache.setDevicePixelRatio(ratio);
    m_cache.fill(palette().color(QPalette::Base));
    QPainter painter(&m_cache);
    PagePainter::paint(painter, *m_pages, m_page, m_scale);
    m_cachePage = m_page;
    m_cacheScale = m_scale;
    return m_cache;
}

void Viewer::setMarks(std::vector<Mark> marks, int current)
{
    m_marks = std::move(marks);
    m_currentMark = current >= 0 && current < int(m_marks.size()) ? current : -1;
    viewport()->update();
}

void Viewer::showArea(const QRectF &area)
{
    if (pageCount() == 0)
        return;
    // In content pixels: the page starts after the dead space.
    const QRectF pixels(m_deadSpace + area.x() * m_scale, m_deadSpace + area.y() * m_scale,
                        area.width() * m_scale, area.height() * m_scale);
    const QSize view = viewport()->size();
    if (pixels.top() < verticalPosition() || pixels.bottom() > verticalPosition() + view.height())
        setVerticalPosition(int(pixels.top() - view.height() / 3.0));
    if (pixels.left() < horizontalPosition() || pixels.right() > horizontalPosition() + view.width())
        setHorizontalPosition(int(pixels.left() - view.width() / 3.0));
}

void Viewer::showHeight(double y)
{
    if (pageCount() > 0)
        setVerticalPosition(int(std::floor(m_deadSpace + y * m_scale)));
}

void Viewer::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (pageCount() == 0 || m_page < 0)
        return;
    const QRect page = pageRect();
    painter.fillRect(page.translated(3, 3), palette().color(QPalette::Shadow));
    painter.drawPixmap(page.topLeft(), renderedPage());
    if (m_marks.empty())
        return;
    // Found text under a see-through marker, the current one in a stronger colour and framed.
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (int i = 0; i < int(m_marks.size()); ++i) {
        for (const QRectF &area : m_marks[size_t(i)]) {
            const QRectF pixels(page.x() + area.x() * m_scale, page.y() + area.y() * m_scale,
                                area.width() * m_scale, area.height() * m_scale);
            const QRectF marked = pixels.adjusted(-1, 0, 1, 0);
            if (i == m_currentMark) {
                painter.fillRect(marked, QColor(255, 140, 0, 130));
                painter.setPen(QPen(QColor(200, 70, 0), 1.5));
                painter.drawRect(marked);
            } else {
                painter.fillRect(marked, QColor(255, 225, 0, 110));
            }
        }
    }
}

void Viewer::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void Viewer::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace report
