// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One seven-segment LED digit, 13 x 20 pixels: lit segments lime, unlit segments teal, on
// black. A field of two digits is driven through its units digit: with cascading on and a
// tens digit connected, setValue(57) shows 7 here and hands 5 to the tens digit.
// A colon digit draws ":" and nothing else: no unlit segments and no ground of its own, so it
// may overlap its neighbours on the black panel. UI thread only.
#include "widgets/DisplayColours.h"
#include <QColor>
#include <QWidget>

class TMMLEDDigit : public QWidget {
    Q_OBJECT
public:
    explicit TMMLEDDigit(QWidget *parent = nullptr);

    // The digit shown. Without cascading, a value outside [minValue, maxValue] is clamped to
    // it; with cascading and a tens digit, the value modulo 10 is shown (clamped likewise)
    // and value div 10 goes to the tens digit. Negative values show minValue (and 0 tens).
    // The range is 0..9 at most.
    void setValue(int value);
    int value() const { return m_value; }

    void setMinValue(int v);
    int minValue() const { return m_min; }
    void setMaxValue(int v);
    int maxValue() const { return m_max; }

    // The tens digit of this field; not owned. nullptr: none.
    void setConnect(TMMLEDDigit *tens) { m_connect = tens; }
    TMMLEDDigit *connect() const { return m_connect; }
    void setCascadeValues(bool on) { m_cascade = on; }
    bool cascadeValues() const { return m_cascade; }

    void setColon(bool on);
    bool colon() const { return m_colon; }

    QColor litColor() const { return m_lit; }
    QColor unlitColor() const { return m_unlit; }
    void setLitColor(const QColor &c);
    void setUnlitColor(const QColor &c);

    QSize sizeHint() const override { return {13, 20}; }
    QSize minimumSizeHint() const override { return {13, 20}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void clampShown();

    int m_value = 0;
    int m_min = 0;
    int m_max = 9;
    TMMLEDDigit *m_connect = nullptr;
    bool m_cascade = false;
    bool m_colon = false;
    QColor m_lit = kLime;
    QColor m_unlit{0, 128, 128};
};
