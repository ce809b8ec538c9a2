#include "widgets/TMMLEDDigit.h"

#include <QPainter>

TMMLEDDigit::TMMLEDDigit(QWidget *parent) : QWidget(parent) { setFixedSize(13, 20); }
void TMMLEDDigit::setValue(int value) { m_value = value; update(); }
void TMMLEDDigit::setMinValue(int v) { m_min = v; }
void TMMLEDDigit::setMaxValue(int v) { m_max = v; }
void TMMLEDDigit::setColon(bool on) { m_colon = on; update(); }
void TMMLEDDigit::setLitColor(const QColor &c) { m_lit = c; update(); }
void TMMLEDDigit::setUnlitColor(const QColor &c) { m_unlit = c; update(); }
void TMMLEDDigit::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }
