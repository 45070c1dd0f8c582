// SPDX-License-Identifier: MIT
#include "PreviewPictures.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace PreviewPictures {

namespace {

const QColor Navy(0, 0, 128);

// A triangle pointing left or right inside the 16-pixel square, from x to x + 6.
void triangle(QPainter &p, double x, bool right)
{
    const QPolygonF shape =
        right ? QPolygonF{{x, 3}, {x + 6, 8}, {x, 13}} : QPolygonF{{x + 6, 3}, {x, 8}, {x + 6, 13}};
    p.drawPolygon(shape);
}

void paintNavigation(QPainter &p, Kind kind)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    switch (kind) {
    case Kind::First:
        p.drawRect(QRectF(3, 3, 2, 10));
        triangle(p, 6, false);
        break;
    case Kind::Prior:
        triangle(p, 5, false);
        break;
    case Kind::Next:
        triangle(p, 5, true);
        break;
    case Kind::Last:
        triangle(p, 4, true);
        p.drawRect(QRectF(11, 3, 2, 10));
        break;
    default:
        break;
    }
}

// A door standing open, as exit buttons show.
void paintExit(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(160, 110, 50));
    p.drawRect(QRectF(8.5, 2.5, 14, 26));
    p.setBrush(QColor(200, 150, 80));
    p.drawPolygon(QPolygonF{{8.5, 2.5}, {17.5, 6.5}, {17.5, 30.5}, {8.5, 28.5}});
    p.setBrush(Qt::yellow);
    p.drawEllipse(QRectF(14, 17, 2, 2));
}

void paintPrint(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 3.5, 13, 10)); // paper in
    p.setBrush(QColor(192, 192, 192));
    p.drawRoundedRect(QRectF(3.5, 12.5, 25, 11), 2, 2);
    p.setBrush(Qt::white);
    p.drawRect(QRectF(9.5, 20.5, 13, 8)); // paper out
    p.setPen(QPen(Navy, 1));
    p.drawLine(QPointF(11, 23.5), QPointF(21, 23.5));
    p.drawLine(QPointF(11, 25.5), QPointF(19, 25.5));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::green);
    p.drawEllipse(QRectF(24, 15, 2, 2));
}

// A magnifying glass over a line of text.
void paintFind(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 4.5, 18, 22));
    p.setPen(QPen(Navy, 1));
    for (double y : {9.5, 13.5, 17.5, 21.5})
        p.drawLine(QPointF(6, y), QPointF(19, y));
    p.setPen(QPen(QColor(120, 80, 30), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(21, 21), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.setBrush(QColor(180, 220, 255, 200));
    p.drawEllipse(QRectF(11, 9, 12, 12));
}

// A tree of entries: a heading and indented lines under it.
void paintOutline(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 3.5, 25, 25));
    p.setPen(QPen(QColor(128, 128, 128), 1));
    p.drawLine(QPointF(8.5, 10), QPointF(8.5, 24.5));
    for (double y : {14.5, 19.5, 24.5})
        p.drawLine(QPointF(8.5, y), QPointF(12, y));
    p.setPen(Qt::NoPen);
    p.setBrush(Navy);
    p.drawRect(QRectF(6, 6, 18, 3));
    p.setBrush(QColor(0, 110, 200));
    for (double y : {13.5, 18.5, 23.5})
        p.drawRect(QRectF(13, y, 12, 2));
}

// A sheet of paper with an arrow leaving it.
void paintExport(QPainter &p)
{
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(QPolygonF{{4.5, 3.5}, {16.5, 3.5}, {21.5, 8.5}, {21.5, 28.5}, {4.5, 28.5}});
    p.setPen(QPen(Navy, 1));
    for (double y : {12.5, 15.5, 18.5, 21.5})
        p.drawLine(QPointF(7, y), QPointF(18, y));
    p.setPen(QPen(QColor(0, 128, 0), 2.5));
    p.drawLine(QPointF(14, 17), QPointF(27, 17));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 128, 0));
    p.drawPolygon(QPolygonF{{25, 11.5}, {31, 17}, {25, 22.5}});
}

} // namespace

QIcon icon(Kind kind)
{
    const bool large = kind == Kind::Exit || kind == Kind::Print || kind == Kind::Export ||
                       kind == Kind::Find || kind == Kind::Outline;
    const int side = large ? 32 : 16;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    if (kind == Kind::Exit)
        paintExit(p);
    else if (kind == Kind::Print)
        paintPrint(p);
    else if (kind == Kind::Find)
        paintFind(p);
    else if (kind == Kind::Outline)
        paintOutline(p);
    else if (kind == Kind::Export)
        paintExport(p);
    else
        paintNavigation(p, kind);
    return QIcon(pixmap);
}

} // namespace PreviewPictures
