// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// Maps an integer position to a thumb on a groove, and mouse, key and wheel input back to a
// position. thumbRect and positionAt work in opposite directions over the same travel, with the
// vertical axis turned over. Every change of the position goes through setPosition, which clamps,
// repaints and emits changed; user input reaches it by way of userMove, which then emits track. A
// drag keeps m_dragging and m_grabOffset from press to release, a key press sets m_keyTracking,
// and trackEnd closes either.
TMMSlider::TMMSlider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_orientation(orientation),
      m_thumbColor(palette().color(QPalette::Button)),
      m_thumbSize(orientation == Qt::Vertical ? QSize(27, 8) : QSize(7, 15))
{
    setFocusPolicy(Qt::StrongFocus);
}

void TMMSlider::setMinValue(int v)
{
    m_min = v;
    // The other limit gives way, which keeps m_min <= m_max as std::clamp in setPosition requires.
    // With the defaults 0..10, a minimum of 20 gives the range 20..20 and emits changed(20).
    m_max = std::max(m_max, m_min);
    setPosition(m_position);
    // Needed even if the position stands, since the thumb's place depends on the range.
    update();
}

void TMMSlider::setMaxValue(int v)
{
    m_max = v;
    m_min = std::min(m_min, m_max);
    setPosition(m_position);
    update();
}

void TMMSlider::setPosition(int pos)
{
    pos = std::clamp(pos, m_min, m_max);
    if (pos == m_position)
        return;
    m_position = pos;
    update();
    // Emitted after the position is stored, so a slot that reads position() sees the new value,
    // and one that sets the same value again returns early instead of looping.
    Q_EMIT changed(pos);
}

void TMMSlider::setThumbColor(const QColor &c)
{
    if (c == m_thumbColor)
        return;
    m_thumbColor = c;
    update();
}

void TMMSlider::setThumbSize(const QSize &s)
{
    m_thumbSize = s.expandedTo(QSize(1, 1));
    update();
}

void TMMSlider::setGrooveWidth(int px)
{
    m_grooveWidth = std::max(px, 1);
    update();
}

QSize TMMSlider::sizeHint() const
{
    return m_orientation == Qt::Vertical ? QSize(31, 191) : QSize(347, 17);
}

int TMMSlider::travelPixels() const
{
    const int length = m_orientation == Qt::Vertical ? height() - m_thumbSize.height()
                                                     : width() - m_thumbSize.width();
    return std::max(length, 0);
}

QRect TMMSlider::thumbRect() const
{
    const int range = m_max - m_min;
    const int travel = travelPixels();
    // Adding half the range rounds to the nearest pixel, and the product is taken in 64 bits. With
    // a travel of 340 and the range 0..10, position 3 gives (1020 + 5) / 10 = 102.
    const int offset = range > 0 ? int((qint64(m_position - m_min) * travel + range / 2) / range) : 0;
    if (m_orientation == Qt::Vertical) {
        // Maximum at the top.
        const int x = (width() - m_thumbSize.width()) / 2;
        return {x, travel - offset, m_thumbSize.width(), m_thumbSize.height()};
    }
    const int y = (height() - m_thumbSize.height()) / 2;
    return {offset, y, m_thumbSize.width(), m_thumbSize.height()};
}

// The position whose thumb has its leading edge (top or left) at the given pixel.
int TMMSlider::positionAt(const QPoint &p) const
{
    const int range = m_max - m_min;
    const int travel = travelPixels();
    if (range <= 0 || travel <= 0)
        return m_min;
    // Taking off the grab offset turns the pointer's place into that of the thumb's leading edge.
    int offset = (m_orientation == Qt::Vertical ? p.y() : p.x()) - m_grabOffset;
    offset = std::clamp(offset, 0, travel);
    if (m_orientation == Qt::Vertical)
        offset = travel - offset;
    // Rounded to the nearest position: with a travel of 183 and the range 0..10, an offset of 92
    // gives (920 + 91) / 183 = 5.
    return m_min + int((qint64(offset) * range + travel / 2) / travel);
}

void TMMSlider::userMove(int pos)
{
    // changed comes before track, and track is sent even when the position was already there, as
    // with an arrow key pressed at the end of the range.
    setPosition(pos);
    Q_EMIT track(m_position);
}

void TMMSlider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const bool on = isEnabled();
    const QPalette &pal = palette();
    const QColor shadow = pal.color(QPalette::Dark);
    const QColor light = pal.color(QPalette::Light);

    // Groove: a sunken channel along the middle, inset by half a thumb at each end.
    QRect groove;
    if (m_orientation == Qt::Vertical) {
        const int half = m_thumbSize.height() / 2;
        groove = QRect((width() - m_grooveWidth) / 2, half, m_grooveWidth, std::max(height() - 2 * half, 1));
    } else {
        const int half = m_thumbSize.width() / 2;
        groove = QRect(half, (height() - m_grooveWidth) / 2, std::max(width() - 2 * half, 1), m_grooveWidth);
    }
    p.fillRect(groove, on ? pal.color(QPalette::Base) : pal.color(QPalette::Window));
    p.setPen(shadow);
    p.drawLine(groove.topLeft(), groove.topRight());
    p.drawLine(groove.topLeft(), groove.bottomLeft());
    p.setPen(light);
    p.drawLine(groove.bottomLeft(), groove.bottomRight());
    p.drawLine(groove.topRight(), groove.bottomRight());

    // Thumb: raised, in its colour; greyed out when disabled.
    const QRect t = thumbRect();
    const QColor face = on ? m_thumbColor : pal.color(QPalette::Disabled, QPalette::Button);
    p.fillRect(t, face);
    p.setPen(on ? light : pal.color(QPalette::Disabled, QPalette::Light));
    p.drawLine(t.topLeft(), t.topRight());
    p.drawLine(t.topLeft(), t.bottomLeft());
    p.setPen(on ? pal.color(QPalette::Shadow) : shadow);
    p.drawLine(t.bottomLeft(), t.bottomRight());
    p.drawLine(t.topRight(), t.bottomRight());
    if (hasFocus()) {
        p.setPen(QPen(pal.color(QPalette::WindowText), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void TMMSlider::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    const QPoint pt = event->position().toPoint();
    const QRect t = thumbRect();
    const bool vertical = m_orientation == Qt::Vertical;
    if (t.contains(pt)) {
        // The thumb keeps its distance from the pointer, so grabbing it away from its leading edge
        // does not make it jump.
        m_grabOffset = vertical ? pt.y() - t.top() : pt.x() - t.left();
    } else {
        // A click beside the thumb brings the thumb's middle there.
        m_grabOffset = vertical ? t.height() / 2 : t.width() / 2;
    }
    m_dragging = true;
    userMove(positionAt(pt));
}

void TMMSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const int pos = positionAt(event->position().toPoint());
    if (pos != m_position)
        userMove(pos);
}

void TMMSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_dragging || event->button() != Qt::LeftButton)
        return;
    const int pos = positionAt(event->position().toPoint());
    if (pos != m_position)
        userMove(pos);
    // Cleared before the signal, so a slot on trackEnd finds isDragging() false, while the last
    // track above still finds it true.
    m_dragging = false;
    Q_EMIT trackEnd();
}

void TMMSlider::keyPressEvent(QKeyEvent *event)
{
    // A tenth of the range, but at least 1, so that short ranges still move.
    const int page = std::max((m_max - m_min) / 10, 1);
    int pos = m_position;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        pos = m_position + 1;
        break;
    case Qt::Key_Down:
    case Qt::Key_Left:
        pos = m_position - 1;
        break;
    case Qt::Key_PageUp:
        pos = m_position + page;
        break;
    case Qt::Key_PageDown:
        pos = m_position - page;
        break;
    case Qt::Key_Home:
        pos = m_min;
        break;
    case Qt::Key_End:
        pos = m_max;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    m_keyTracking = true;
    userMove(std::clamp(pos, m_min, m_max));
}

void TMMSlider::keyReleaseEvent(QKeyEvent *event)
{
    // A held key sends releases marked as auto-repeat; only the real one ends the tracking.
    if (m_keyTracking && !event->isAutoRepeat()) {
        m_keyTracking = false;
        Q_EMIT trackEnd();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TMMSlider::wheelEvent(QWheelEvent *event)
{
    // A wheel notch counts 120 units; less than that gives 0 steps and leaves the event to the
    // parent.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    userMove(std::clamp(m_position + steps, m_min, m_max));
    // A wheel turn has no release, so each one is closed at once.
    Q_EMIT trackEnd();
}
