// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the display chain: one captured buffer through each model, one paint of each
// widget at its size in the main window, and one change of a shown display as the window
// sees it (the repaint it asks for, painted into the window's backing store and flushed).
// The update benchmarks report the process's processor time.
#include "recording/LevelValue.h"
#include "displaymodels/MeterBallistics.h"
#include "displaymodels/ScopeTrace.h"
#include "widgets/TMMLEDDigit.h"
#include "widgets/TMMLevel.h"
#include "widgets/TMMMeter.h"
#include "widgets/TMMOscope.h"
#include "widgets/TMMSlider.h"

#include <QApplication>
#include <QImage>
#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// The default capture buffer: 2004 bytes of 8-bit mono at 8000 samples per second.
QByteArray captureBuffer()
{
    QByteArray b(2004, char(128));
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(128 + int(100 * std::sin(i * 0.3)));
    return b;
}

void BM_LevelValueOneBuffer(benchmark::State &state)
{
    const QByteArray pcm = captureBuffer();
    TMMLevelValue level;
    level.setDecay(5);
    qint64 now = 0;
    for (auto _ : state) {
        level.feed(pcm, 8, 1, 8000, now);
        level.advance(now + 250);
        now += 250;
        benchmark::DoNotOptimize(level.value());
    }
    state.SetBytesProcessed(state.iterations() * pcm.size());
}
BENCHMARK(BM_LevelValueOneBuffer);

void BM_MeterBallisticsOneBuffer(benchmark::State &state)
{
    const QByteArray pcm = captureBuffer();
    TMeterBallistics meter;
    for (auto _ : state) {
        meter.feedAll(pcm, 8, 1);
        benchmark::DoNotOptimize(meter.levelDb());
    }
    state.SetBytesProcessed(state.iterations() * pcm.size());
}
BENCHMARK(BM_MeterBallisticsOneBuffer);

void BM_ScopeTraceOneBuffer(benchmark::State &state)
{
    const QByteArray pcm = captureBuffer();
    TScopeTrace trace(190);
    for (auto _ : state) {
        trace.feed(pcm, 8, 1);
        benchmark::DoNotOptimize(trace.samples().data());
    }
    state.SetBytesProcessed(state.iterations() * pcm.size());
}
BENCHMARK(BM_ScopeTraceOneBuffer);

template <typename W>
void paintLoop(benchmark::State &state, W &w)
{
    QImage img(w.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        w.render(&img);
        benchmark::ClobberMemory();
    }
}

void BM_PaintLEDDigit(benchmark::State &state)
{
    TMMLEDDigit d;
    d.setValue(8);
    paintLoop(state, d);
}
BENCHMARK(BM_PaintLEDDigit);

void BM_PaintLevel(benchmark::State &state)
{
    TMMLevel bar;
    bar.resize(33, 191);
    bar.setValue(51);
    paintLoop(state, bar);
}
BENCHMARK(BM_PaintLevel);

void BM_PaintMeter(benchmark::State &state)
{
    TMMMeter meter;
    meter.resize(117, 59);
    meter.setLevelDb(-20);
    paintLoop(state, meter);
}
BENCHMARK(BM_PaintMeter);

void BM_PaintOscope(benchmark::State &state)
{
    TMMOscope scope;
    scope.resize(192, 59);
    TScopeTrace trace(scope.innerWidth());
    trace.feed(captureBuffer(), 8, 1);
    scope.setTrace(trace.samples());
    paintLoop(state, scope);
}
BENCHMARK(BM_PaintOscope);

void BM_PaintSlider(benchmark::State &state)
{
    TMMSlider slider(Qt::Vertical);
    slider.resize(31, 191);
    slider.setMinValue(1);
    slider.setMaxValue(100);
    slider.setPosition(10);
    paintLoop(state, slider);
}
BENCHMARK(BM_PaintSlider);

// A display shown in a window of its own; each iteration sets the next value of a cycle that
// moves like speech (rising, falling, pausing) and lets the window repaint what it asks.
template <typename W, typename Set>
void updateLoop(benchmark::State &state, QSize size, Set set)
{
    QWidget window;
    auto *display = new W(&window);
    display->setGeometry(QRect(QPoint(0, 0), size));
    window.resize(size);
    window.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        set(*display, step++);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The level of step i of a 64-step cycle: 0..1, a burst, its decay and a pause.
double speechLike(int i)
{
    const int k = i % 64;
    if (k < 8)
        return k / 8.0;
    if (k < 32)
        return 0.6 + 0.4 * std::sin(k * 0.7);
    if (k < 48)
        return std::max(0.0, 1.0 - (k - 32) / 12.0);
    return 0.0;  // a pause: the display at rest
}

void BM_UpdateMeter(benchmark::State &state)
{
    updateLoop<TMMMeter>(state, {117, 59}, [](TMMMeter &m, int i) { m.setLevelDb(-60.0 + 60.0 * speechLike(i)); });
}
BENCHMARK(BM_UpdateMeter)->MeasureProcessCPUTime();

void BM_UpdateLevel(benchmark::State &state)
{
    updateLoop<TMMLevel>(state, {33, 191}, [](TMMLevel &l, int i) { l.setValue(int(100 * speechLike(i))); });
}
BENCHMARK(BM_UpdateLevel)->MeasureProcessCPUTime();

void BM_UpdateOscope(benchmark::State &state)
{
    const QByteArray pcm = captureBuffer();
    updateLoop<TMMOscope>(state, {192, 59}, [&](TMMOscope &o, int i) {
        TScopeTrace trace(o.innerWidth());
        QByteArray scaled = pcm;
        const double gain = speechLike(i);
        for (char &c : scaled)
            c = char(128 + int((static_cast<unsigned char>(c) - 128) * gain));
        trace.feed(scaled, 8, 1);
        o.setTrace(trace.samples());
    });
}
BENCHMARK(BM_UpdateOscope)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
