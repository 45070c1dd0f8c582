// SPDX-License-Identifier: MIT
#include "LookupPicture.h"

#include <QPainter>
#include <QPixmap>

QIcon lookupPicture()
{
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::darkBlue, 2));
    p.drawEllipse(QRectF(1, 1, 8, 8));
    p.drawLine(QPointF(8, 8), QPointF(13, 13));
    return QIcon(pixmap);
}
