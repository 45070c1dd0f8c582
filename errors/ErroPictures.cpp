// SPDX-License-Identifier: MIT
#include "ErroPictures.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace ErroPictures {

namespace {

const QColor DarkBlue(11, 45, 102);
const QColor MidBlue(42, 102, 184);
const QColor LightBlue(141, 179, 226);
const QColor PaleBlue(214, 228, 245);

constexpr int Width = 479;
constexpr int Height = 209;
// The band ends before the icon (left 164) and the message (left 159).
constexpr int BandWidth = 150;

QFont nameFont(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(pixelSize);
    font.setItalic(true);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

void paintBand(QPainter &p)
{
    QLinearGradient shade(0, 0, BandWidth, Height);
    shade.setColorAt(0, DarkBlue);
    shade.setColorAt(1, MidBlue);
    p.fillRect(QRect(0, 0, BandWidth, Height), shade);
    // A light edge between the band and the white area.
    p.fillRect(QRect(BandWidth, 0, 1, Height), LightBlue);
    p.fillRect(QRect(BandWidth + 1, 0, 2, Height), PaleBlue);

    p.setPen(Qt::white);
    p.setFont(nameFont(32, true));
    p.drawText(QRect(0, 62, BandWidth, 40), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("Kavra"));
    p.fillRect(QRect(28, 108, BandWidth - 56, 1), LightBlue);
    p.setFont(nameFont(15, false));
    p.drawText(QRect(0, 112, BandWidth, 22), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("ERP"));
}

void paintFrame(QPainter &p)
{
    const QColor shades[] = {DarkBlue, MidBlue, LightBlue};
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        p.setPen(shades[i]);
        p.drawRect(QRect(i, i, Width - 1 - 2 * i, Height - 1 - 2 * i));
    }
}

} // namespace

QPixmap background()
{
    QPixmap picture(Width, Height);
    picture.fill(Qt::white);
    QPainter p(&picture);
    paintBand(p);
    paintFrame(p);
    return picture;
}

QPixmap warning()
{
    QPixmap picture(48, 49);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);

    const QPointF centre(24, 24.5);
    QRadialGradient disc(centre - QPointF(6, 7), 30);
    disc.setColorAt(0, MidBlue);
    disc.setColorAt(1, DarkBlue);
    p.setPen(QPen(LightBlue, 1.2));
    p.setBrush(disc);
    p.drawEllipse(centre, 22.5, 22.5);

    // The mark: a bar narrowing downwards, then the dot.
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    QPainterPath bar;
    bar.moveTo(20.2, 10.5);
    bar.lineTo(27.8, 10.5);
    bar.lineTo(25.6, 31.5);
    bar.lineTo(22.4, 31.5);
    bar.closeSubpath();
    p.drawPath(bar);
    p.drawEllipse(QPointF(24, 38), 3.6, 3.6);
    return picture;
}

} // namespace ErroPictures
