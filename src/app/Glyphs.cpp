// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/Glyphs.h"

#include "widgets/DisplayColours.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

namespace {

// The colour of the glyphs drawn as lines and shapes on the button face: the text colour of
// the buttons, so that they show on a light and on a dark colour scheme alike.
QColor ink() {
    // The palette is read at each call, so a glyph takes the colours in force when it is drawn. An
    // icon made earlier keeps its old ones, since Glyph returns a finished pixmap.
    return QGuiApplication::palette().color(QPalette::ButtonText);
}

// Dark blue where that shows, else a light blue.
QColor blueInk() {
    // Dark button text implies a light button face: black text (lightness 0) gives dark blue,
    // white text (255) the light blue.
    return ink().lightness() < 128 ? QColor(Qt::darkBlue) : QColor(120, 170, 255);
}

// A sheet of paper with its own white ground, so its fixed colours do not depend on the scheme.
// The half-pixel edges let a 1-wide pen fill whole pixels under antialiasing instead of blurring
// over two.
void page(QPainter &p) {
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(3.5, 1.5, 9, 13));
}

// Rules every second row, `to` included: 4 to 12 gives five lines at 4.5, 6.5 and so on to 12.5,
// inside the page. It leaves its dark blue pen set, so a caller drawing on must set its own.
void lines(QPainter &p, int from, int to) {
    p.setPen(QPen(Qt::darkBlue, 1));
    for (int y = from; y <= to; y += 2)
        p.drawLine(QPointF(5, y + 0.5), QPointF(11, y + 0.5));
}

// `x` is the left edge whichever way the triangle points; it is 6 wide and 10 high, centred on y =
// 8. With no pen, the outline adds nothing to that size.
void triangle(QPainter &p, qreal x, bool right, const QColor &c) {
    QPolygonF t;
    if (right)
        t << QPointF(x, 3) << QPointF(x + 6, 8) << QPointF(x, 13);
    else
        t << QPointF(x + 6, 3) << QPointF(x, 8) << QPointF(x + 6, 13);
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPolygon(t);
}

// Coordinates are those of the 16 x 16 pixmap. The painter's state carries over between shapes, so
// each case sets the pen and brush it depends on, and later shapes cover earlier ones. There is no
// default: a new kind without a case would give an empty icon.
void draw(QPainter &p, GlyphKind kind) {
    const QColor green(0, 128, 0);
    switch (kind) {
    case GlyphKind::OpenLog:
        page(p);
        lines(p, 4, 12);
        break;
    case GlyphKind::ShowLog:
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(QPen(kLime, 1));
        for (int y = 5; y <= 11; y += 3)
            p.drawLine(QPointF(3, y), QPointF(13, y));
        break;
    case GlyphKind::RecordSettings:
        p.setPen(QPen(ink(), 1));
        p.setBrush(Qt::gray);
        p.drawRoundedRect(QRectF(5.5, 1.5, 5, 8), 2, 2);
        p.setBrush(Qt::NoBrush);
        // Qt counts angles in sixteenths of a degree, anticlockwise from three o'clock, so this is
        // the lower half of the ellipse. Its lowest point, (8, 11.5), is where the stem below
        // starts.
        p.drawArc(QRectF(3.5, 5.5, 9, 6), 180 * 16, 180 * 16);
        p.drawLine(QPointF(8, 11.5), QPointF(8, 14.5));
        p.drawLine(QPointF(5, 14.5), QPointF(11, 14.5));
        break;
    case GlyphKind::PlaybackSettings: {
        p.setPen(Qt::NoPen);
        p.setBrush(ink());
        QPolygonF s;
        s << QPointF(2, 6) << QPointF(5, 6) << QPointF(9, 2) << QPointF(9, 14) << QPointF(5, 10)
          << QPointF(2, 10);
        p.drawPolygon(s);
        p.setPen(QPen(ink(), 1));
        p.setBrush(Qt::NoBrush);
        // Both arcs run from 60 degrees below the horizontal to 60 above it, bulging to the right,
        // away from the filled shape.
        p.drawArc(QRectF(7, 4, 6, 8), -60 * 16, 120 * 16);
        p.drawArc(QRectF(7, 2, 8, 12), -60 * 16, 120 * 16);
        break;
    }
    case GlyphKind::SoundEditor: {
        p.setPen(QPen(blueInk(), 1.2));
        QPainterPath w;
        w.moveTo(1, 8);
        const qreal ys[] = {8, 3, 13, 5, 11, 7, 9, 8};
        // The points run from x = 2 to 14.6 in steps of 1.8; the line after the loop ends the wave
        // at mid-height.
        for (int i = 0; i < 8; ++i)
            w.lineTo(2 + i * 1.8, ys[i]);
        w.lineTo(15, 8);
        p.drawPath(w);
        break;
    }
    case GlyphKind::EditList:
        page(p);
        lines(p, 4, 8);
        p.setPen(QPen(QColor(230, 130, 20), 2));  // an orange pencil that shows on light and dark
        p.drawLine(QPointF(7, 14), QPointF(14, 7));
        break;
    case GlyphKind::Convert:
        // Each triangle is 6 wide, so the first one's tip at x = 8 touches the second one's base.
        triangle(p, 2, true, blueInk());
        triangle(p, 8, true, blueInk());
        break;
    case GlyphKind::Exit:
    case GlyphKind::Stop:
        if (kind == GlyphKind::Exit) {
            p.setPen(QPen(Qt::red, 2.5));
            p.drawLine(QPointF(4, 4), QPointF(12, 12));
            p.drawLine(QPointF(12, 4), QPointF(4, 12));
        } else {
            p.setPen(Qt::NoPen);
            p.setBrush(ink());
            p.drawRect(QRectF(4, 4, 8, 8));
        }
        break;
    case GlyphKind::Record:
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(QRectF(3, 3, 10, 10));
        break;
    case GlyphKind::Monitor:
        p.setPen(QPen(green, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(3, 3, 10, 10));
        // The ring's 2-wide pen covers radii 4 to 6. Without a pen the dot keeps its radius of 2,
        // which leaves a clear gap between them.
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawEllipse(QRectF(6, 6, 4, 4));
        break;
    case GlyphKind::Pause:
        p.setPen(Qt::NoPen);
        p.setBrush(ink());
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case GlyphKind::Close:
        page(p);
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(5, 8), QPointF(7.5, 11));
        p.drawLine(QPointF(7.5, 11), QPointF(11.5, 4));
        break;
    case GlyphKind::Stamp:
        p.setPen(QPen(ink(), 1));
        p.setBrush(QColor(160, 80, 0));
        p.drawRect(QRectF(6.5, 2.5, 3, 6));
        p.setBrush(Qt::darkRed);
        p.drawRect(QRectF(3.5, 8.5, 9, 3));
        p.drawLine(QPointF(2, 14.5), QPointF(14, 14.5));
        break;
    case GlyphKind::Search:
        p.setPen(QPen(ink(), 1.5));
        p.setBrush(QColor(200, 230, 255));
        p.drawEllipse(QRectF(2, 2, 8, 8));
        p.setPen(QPen(ink(), 2.5));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
        break;
    case GlyphKind::NewFile:
        page(p);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 200, 0));
        // Drawn after the page so that it covers the top right corner.
        p.drawEllipse(QRectF(8, 1, 7, 7));
        break;
    case GlyphKind::OpenFile: {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(230, 190, 60));
        QPolygonF f;
        f << QPointF(1.5, 4.5) << QPointF(6.5, 4.5) << QPointF(7.5, 6.5) << QPointF(14.5, 6.5)
          << QPointF(14.5, 13.5) << QPointF(1.5, 13.5);
        p.drawPolygon(f);
        break;
    }
    case GlyphKind::Rewind:
        // Spans x = 1 to 13, the mirror image of Forward's 3 to 15.
        triangle(p, 1, false, ink());
        triangle(p, 7, false, ink());
        break;
    case GlyphKind::Play:
        triangle(p, 5, true, green);
        break;
    case GlyphKind::Forward:
        triangle(p, 3, true, ink());
        triangle(p, 9, true, ink());
        break;
    case GlyphKind::Ok:
        p.setPen(QPen(green, 2.5));
        p.drawLine(QPointF(3, 8), QPointF(6.5, 12));
        p.drawLine(QPointF(6.5, 12), QPointF(13, 4));
        break;
    case GlyphKind::Help:
    case GlyphKind::About: {
        p.setPen(Qt::NoPen);
        p.setBrush(kind == GlyphKind::Help ? QColor(0, 0, 160) : QColor(0, 128, 128));
        p.drawEllipse(QRectF(1, 1, 14, 14));
        p.setPen(Qt::white);
        QFont f = p.font();
        // A size in pixels, not points, keeps the letter inside the 14-pixel disc at any screen
        // resolution.
        f.setPixelSize(11);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter,
                   kind == GlyphKind::Help ? QStringLiteral("?") : QStringLiteral("i"));
        break;
    }
    case GlyphKind::Update:
        p.setPen(QPen(green, 2));
        p.drawLine(QPointF(8, 2), QPointF(8, 12));
        p.drawLine(QPointF(4, 8), QPointF(8, 12));
        p.drawLine(QPointF(12, 8), QPointF(8, 12));
        p.drawLine(QPointF(3, 14.5), QPointF(13, 14.5));
        break;
    case GlyphKind::Web:
        p.setPen(QPen(Qt::darkBlue, 1));
        p.setBrush(QColor(150, 200, 255));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5.5, 1.5, 5, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    }
}

}  // namespace

// Draws the picture afresh on every call, at the single size of 16 x 16. A QPixmap needs the
// QGuiApplication to exist, so this cannot run before it does.
QIcon Glyph(GlyphKind kind) {
    QPixmap pm(16, 16);
    // A new pixmap's contents are undefined, so it is cleared before anything is drawn.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, kind);
    // Painting has to end before the icon takes its copy of the pixmap.
    p.end();
    return QIcon(pm);
}
