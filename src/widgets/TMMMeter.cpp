#include "widgets/TMMMeter.h"

#include <QPainter>

TMMMeter::TMMMeter(QWidget *parent) : QWidget(parent) {}
void TMMMeter::setLevelDb(double db) { m_levelDb = db; update(); }
double TMMMeter::deflection() const { return 0; }
void TMMMeter::setSensitivity(double db) { m_sensitivity = db; update(); }
void TMMMeter::setCaption(const QString &text) { m_caption = text; update(); }
void TMMMeter::setScaleColor(const QColor &c) { m_scale = c; update(); }
void TMMMeter::setNeedleWidth(int px) { m_needleWidth = px; update(); }
void TMMMeter::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), Qt::black); }
