// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Needle meter: black face, lime arc scale with 71 ticks (every 5th longer, a number every
// 10th), needle 2 pixels wide, caption "dB Signal". The needle shows a level in decibels
// relative to full scale, one tick per dB from the sensitivity at the left end: -60 .. +10 dB,
// full scale at the 60th tick, the stretch above it in red. It only paints; the level comes
// from TMeterBallistics.
#include "widgets/DisplayColours.h"
#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QString>
#include <QWidget>

class TMMMeter : public QWidget {
    Q_OBJECT
public:
    explicit TMMMeter(QWidget *parent = nullptr);

    // Level in dB full scale; clamped to the scale for drawing.
    void setLevelDb(double db);
    double levelDb() const { return m_levelDb; }
    // Needle deflection 0 (left end) .. 1 (right end) for the current level.
    double deflection() const;

    void setSensitivity(double db);  // the left end, negative dB
    double sensitivity() const { return m_sensitivity; }

    void setCaption(const QString &text);
    QString caption() const { return m_caption; }
    void setScaleColor(const QColor &c);
    QColor scaleColor() const { return m_scale; }
    void setNeedleWidth(int px);
    int needleWidth() const { return m_needleWidth; }

    void setNeedleColor(const QColor &c);
    QColor needleColor() const { return m_needle; }

    int scaleTicks() const { return m_ticks; }
    // Where the needle turns, and the radius of the scale arc, in widget pixels.
    QPointF pivot() const;
    double radius() const;

    QSize sizeHint() const override { return {117, 59}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The needle's tip for a deflection, in widget pixels.
    QPointF tipAt(double deflection) const;
    // The pixels a needle ending at `tip` may touch: its line, round cap and antialiasing,
    // with room for the half pixel by which a needle may lag its level.
    QRect needleBounds(const QPointF &tip) const;
    // Redraws the face (scale and caption) when next painted.
    void faceChanged();
    void drawFace(QPainter &p) const;

    // The face is drawn once and kept: a level change repaints the needle over it, and only
    // when the needle's tip moves by at least half a pixel from where it was last asked to be
    // drawn; then only the old and the new needle's bounds are repainted.
    QPixmap m_face;
    QPointF m_shownTip;
    bool m_tipKnown = false;  // m_shownTip holds the tip of the needle last asked for
    double m_levelDb = -60.0;
    double m_sensitivity = -60.0;
    QString m_caption = QStringLiteral("dB Signal");
    QColor m_scale = kLime;
    QColor m_needle{255, 255, 255};
    QColor m_captionColor{192, 192, 192};
    QColor m_overload{255, 0, 0};
    int m_needleWidth = 2;
    int m_ticks = 71;
    int m_enlargeEvery = 5;
    int m_textEvery = 10;
};
