// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Paints a widget into an image over a magenta canvas, so unpainted pixels stand out.
#include <QColor>
#include <QImage>
#include <QWidget>

inline QImage renderImage(QWidget &w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    img.fill(QColor(255, 0, 255));
    w.render(&img);
    return img;
}

inline QColor pixelAt(const QImage &img, int x, int y) { return img.pixelColor(x, y); }
