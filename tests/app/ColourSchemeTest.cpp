// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures the program draws itself, under a light and a dark colour scheme: each toolbar
// and button glyph stands out from the button face it is drawn on, and the programmed-event
// tick box shows on its black panel.
#include "support/FormFixture.h"

#include "app/Glyphs.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPalette>
#include <QStyle>
#include <cstdlib>
#include <gtest/gtest.h>
#include <ostream>

namespace {

QPalette darkPalette() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(45, 45, 45));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Base, QColor(30, 30, 30));
    p.setColor(QPalette::Text, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    return p;
}

// The share of the glyph's drawn pixels whose lightness is far from the button face's.
double contrastingShare(GlyphKind kind, const QColor &face) {
    const QImage image = Glyph(kind).pixmap(16, 16).toImage().convertToFormat(QImage::Format_ARGB32);
    int drawn = 0, contrasting = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() < 128)
                continue;
            ++drawn;
            contrasting += std::abs(c.lightness() - face.lightness()) >= 70;
        }
    return drawn ? double(contrasting) / drawn : 0;
}

struct SchemeCase {
    const char *name;
    bool dark;
};

void PrintTo(const SchemeCase &c, std::ostream *os) {
    *os << c.name;
}

class ColourScheme : public ::testing::TestWithParam<SchemeCase> {
protected:
    void SetUp() override {
        m_old = QApplication::palette();
        QApplication::setPalette(GetParam().dark ? darkPalette() : QApplication::style()->standardPalette());
    }
    void TearDown() override { QApplication::setPalette(m_old); }
    QPalette m_old;
};

TEST_P(ColourScheme, GlyphsStandOutFromTheButtonFace) {
    const QColor face = QApplication::palette().color(QPalette::Button);
    const std::pair<GlyphKind, const char *> glyphs[] = {
        {GlyphKind::RecordSettings, "microphone"},
        {GlyphKind::PlaybackSettings, "speaker"},
        {GlyphKind::SoundEditor, "waveform"},
        {GlyphKind::Pause, "pause"},
        {GlyphKind::Stop, "stop"},
        {GlyphKind::Rewind, "rewind"},
        {GlyphKind::Forward, "forward"},
        {GlyphKind::Search, "search"},
        {GlyphKind::Convert, "convert"},
        {GlyphKind::Record, "record"},
        {GlyphKind::OpenFile, "open file"},
        {GlyphKind::EditList, "edit list"},
    };
    for (const auto &[kind, name] : glyphs)
        EXPECT_GE(contrastingShare(kind, face), 0.5) << name;
}

// The tick box's indicator is drawn light on the black panel, ticked or not.
TEST_P(ColourScheme, TheProgrammedEventTickBoxShowsOnItsPanel) {
    FormFixture f;
    TForm1 &w = f.make();
    w.show();
    for (bool ticked : {false, true}) {
        w.StartCheck->setChecked(ticked);
        const QImage image = w.StartCheck->grab().toImage();
        int light = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                light += image.pixelColor(x, y).lightness() > 200;
        EXPECT_GE(light, image.width() * image.height() / 4) << "ticked " << ticked;
    }
}

INSTANTIATE_TEST_SUITE_P(Schemes, ColourScheme,
                         ::testing::Values(SchemeCase{"Light", false}, SchemeCase{"Dark", true}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
