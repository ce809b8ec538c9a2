#include "widgets/TMMOscope.h"

#include <QPainter>

TMMOscope::TMMOscope(QWidget *parent) : QWidget(parent) {}
void TMMOscope::setTrace(const QVector<float> &samples) { m_trace = samples; update(); }
void TMMOscope::setForegroundColor(const QColor &c) { m_fg = c; update(); }
int TMMOscope::innerWidth() const { return width() - 2; }
void TMMOscope::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }
