// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMBevel.h"

void drawLoweredPanel(QPainter &p, const QRect &r) {
    // The fill covers the edge pixels too, so it comes before the lines.
    p.fillRect(r, Qt::black);
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn last, so the corners shared with the grey lines end up white.
    p.setPen(Qt::white);
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
