// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The lowered bevel of the black display panels: shadow on top and left, highlight on
// bottom and right, one pixel wide, drawn over the panel's black ground.
#include <QPainter>
#include <QRect>

void drawLoweredPanel(QPainter &p, const QRect &r);
