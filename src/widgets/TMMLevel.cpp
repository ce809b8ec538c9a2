#include "widgets/TMMLevel.h"

#include <QPainter>

TMMLevel::TMMLevel(QWidget *parent) : QWidget(parent) {}
void TMMLevel::setValue(int value) { m_value = value; update(); }
void TMMLevel::setBarColor(const QColor &c) { m_bar = c; update(); }
void TMMLevel::setInactiveColor(const QColor &c) { m_inactive = c; update(); }
int TMMLevel::spotCount() const { return 95; }
int TMMLevel::litSpots() const { return 0; }
void TMMLevel::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }
