// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/TMMLEDDigit.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace {

// Segments a..g of the 13 x 20 cell as rectangles (x, y, w, h), two pixels thick.
constexpr std::array<std::array<int, 4>, 7> kSegments{{
    {3, 1, 7, 2},    // a: top
    {10, 3, 2, 6},   // b: upper right
    {10, 11, 2, 6},  // c: lower right
    {3, 17, 7, 2},   // d: bottom
    {1, 11, 2, 6},   // e: lower left
    {1, 3, 2, 6},    // f: upper left
    {3, 9, 7, 2},    // g: middle
}};

// Bit n set: segment n (a = bit 0) lit for that digit.
constexpr std::array<unsigned, 10> kDigitSegments{
    0b0111111, 0b0000110, 0b1011011, 0b1001111, 0b1100110,
    0b1101101, 0b1111101, 0b0000111, 0b1111111, 0b1101111,
};

} // namespace

TMMLEDDigit::TMMLEDDigit(QWidget *parent) : QWidget(parent)
{
    setFixedSize(13, 20);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMMLEDDigit::setValue(int value)
{
    int shown = value;
    if (m_cascade && m_connect) {
        const int v = std::max(value, 0);
        shown = v % 10;
        m_connect->setValue(v / 10);
    }
    shown = std::clamp(shown, m_min, std::max(m_min, m_max));
    if (shown != m_value) {
        m_value = shown;
        update();
    }
}

void TMMLEDDigit::setMinValue(int v)
{
    m_min = std::clamp(v, 0, 9);
    clampShown();
}

void TMMLEDDigit::setMaxValue(int v)
{
    m_max = std::clamp(v, 0, 9);
    clampShown();
}

// A narrower range pulls the shown digit in without touching the tens digit.
void TMMLEDDigit::clampShown()
{
    const int shown = std::clamp(m_value, m_min, std::max(m_min, m_max));
    if (shown != m_value) {
        m_value = shown;
        update();
    }
}

void TMMLEDDigit::setColon(bool on)
{
    m_colon = on;
    // A colon sits over the edges of its neighbours on the black panel: it paints only its
    // dots, so it hides no segment of theirs whatever the stacking order.
    setAttribute(Qt::WA_OpaquePaintEvent, !on);
    update();
}

void TMMLEDDigit::setLitColor(const QColor &c)
{
    m_lit = c;
    update();
}

void TMMLEDDigit::setUnlitColor(const QColor &c)
{
    m_unlit = c;
    update();
}

void TMMLEDDigit::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_colon) {
        p.fillRect(5, 5, 3, 3, m_lit);
        p.fillRect(5, 12, 3, 3, m_lit);
        return;
    }
    p.fillRect(rect(), Qt::black);
    const unsigned lit = kDigitSegments[std::clamp(m_value, 0, 9)];
    for (std::size_t i = 0; i < kSegments.size(); ++i) {
        const auto &s = kSegments[i];
        p.fillRect(s[0], s[1], s[2], s[3], (lit >> i) & 1u ? m_lit : m_unlit);
    }
}
