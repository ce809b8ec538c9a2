#include "widgets/TMMSlider.h"

#include <QPainter>

TMMSlider::TMMSlider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent), m_orientation(orientation),
      m_thumbColor(palette().color(QPalette::Button)),
      m_thumbSize(orientation == Qt::Vertical ? QSize(27, 8) : QSize(7, 15)) {}
void TMMSlider::setMinValue(int v) { m_min = v; }
void TMMSlider::setMaxValue(int v) { m_max = v; }
void TMMSlider::setPosition(int pos) { if (pos != m_position) { m_position = pos; Q_EMIT changed(pos); } }
void TMMSlider::setThumbColor(const QColor &c) { m_thumbColor = c; update(); }
void TMMSlider::setThumbSize(const QSize &s) { m_thumbSize = s; update(); }
void TMMSlider::setGrooveWidth(int px) { m_grooveWidth = px; update(); }
QSize TMMSlider::sizeHint() const { return m_orientation == Qt::Vertical ? QSize(31, 191) : QSize(347, 17); }
void TMMSlider::paintEvent(QPaintEvent *) {}
void TMMSlider::mousePressEvent(QMouseEvent *) {}
void TMMSlider::mouseMoveEvent(QMouseEvent *) {}
void TMMSlider::mouseReleaseEvent(QMouseEvent *) {}
void TMMSlider::keyPressEvent(QKeyEvent *) {}
void TMMSlider::keyReleaseEvent(QKeyEvent *) {}
void TMMSlider::wheelEvent(QWheelEvent *) {}
QRect TMMSlider::thumbRect() const { return {}; }
int TMMSlider::travelPixels() const { return 0; }
int TMMSlider::positionAt(const QPoint &) const { return 0; }
void TMMSlider::userMove(int) {}
