// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The input level value 0..100 that the voice-operated gate and the burst detector compare
// with the trigger. Free of widgets and timers: feed() hands it each captured buffer with its
// arrival time, advance() measures the blocks that are due by then. UI thread only.
//
// A buffer is measured in whole blocks of 1000 samples from its start; a remainder shorter
// than a block is not measured, but a buffer shorter than one block is measured as one
// block of what it holds. Block i is due once i * 1000 samples' worth of time has
// elapsed since the buffer arrived. The peak of each block goes through a held peak that
// decays by a factor per block, then onto a bar of 95 steps, and the step becomes the value.
#include <QByteArray>
#include <QVector>
#include <QtGlobal>

class TMMLevelValue {
public:
    static constexpr int kBlockSamples = 1000;
    static constexpr int kSteps = 95;
    static constexpr int kMinDecay = 1;
    static constexpr int kMaxDecay = 16;

    TMMLevelValue();

    // How slowly the held peak falls: the factor per block is 0.0001 square-rooted d times
    // (single precision). Values outside 1..16 are clamped.
    void setDecay(int d);
    int decay() const { return m_decay; }
    float decayFactor() const { return m_factor; }

    // pcm: interleaved samples, 8-bit unsigned or 16-bit signed little-endian, 1 or 2
    // channels; other layouts are ignored. sampleRate in samples per second (> 0).
    // arrivalMs: clock value when the buffer arrived. Blocks of an earlier buffer that are
    // still unmeasured are measured first, so none is ever skipped.
    void feed(const QByteArray &pcm, int bitsPerSample, int channels, int sampleRate, qint64 arrivalMs);
    // Measures every block of the current buffer that is due at nowMs.
    void advance(qint64 nowMs);
    // Clock value at which the next unmeasured block is due, or -1 when none is pending.
    qint64 nextDueMs() const;
    // Clock value at which the next unmeasured block that can change anything is due, or -1
    // when none can: while the value is 0 a silent block (peak 0) leaves everything as it is.
    qint64 nextChangeMs() const;

    int value() const { return m_value; }     // 0..100
    int steps() const { return m_steps; }     // lit steps of the bar, 0..95
    float heldPeak() const { return m_held; } // 0..32768

    // Back to silence: value 0, nothing held, nothing pending. The decay is kept.
    void reset();

    // The pure arithmetic, for the display and for tests.
    static float decayFactorFor(int d);
    static float stepBase();            // 32767 / 10^(35/20) in single precision
    static int stepsForPeak(int r);     // 0..95
    static int valueForSteps(int c);    // 0..100
    static int roundHalfEven(double x);

private:
    void measureBlock(int index);
    void flushPending();
    qint64 dueMs(int block) const;

    int m_decay = 1;
    float m_factor;
    float m_held = 0.0f;
    int m_value = 0;
    int m_steps = 0;

    QVector<int> m_peaks;       // the peak of each block of the current buffer
    int m_nextBlock = 0;
    int m_blocks = 0;
    int m_sampleRate = 0;
    qint64 m_arrivalMs = 0;
};
