#pragma once
// Needle meter: black face, lime arc scale with 71 ticks (every 5th longer, a number every
// 10th), needle 2 pixels wide, caption "dB Signal". The needle shows a level in decibels
// relative to full scale, from the sensitivity (-60 dB, left end) to 0 dB (right end). It only
// paints; the level comes from TMeterBallistics.
#include <QColor>
#include <QString>
#include <QWidget>

class TMMMeter : public QWidget {
    Q_OBJECT
public:
    explicit TMMMeter(QWidget *parent = nullptr);

    // Level in dB full scale; clamped to [sensitivity, 0] for drawing.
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

    int scaleTicks() const { return m_ticks; }

    QSize sizeHint() const override { return {117, 59}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_levelDb = -60.0;
    double m_sensitivity = -60.0;
    QString m_caption = QStringLiteral("dB Signal");
    QColor m_scale{0, 255, 0};
    QColor m_needle{0, 255, 0};
    QColor m_captionColor{192, 192, 192};
    int m_needleWidth = 2;
    int m_ticks = 71;
    int m_enlargeEvery = 5;
    int m_textEvery = 10;
};
