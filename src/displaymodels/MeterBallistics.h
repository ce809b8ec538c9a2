// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Needle meter ballistics, free of widgets. Each block of blockSamples() samples (mixed to
// mono) is turned into its peak level in dB full scale; the needle shows the mean of the
// last decay() block levels (uniform decay), so it rises and falls smoothly. Like the level
// model, a buffer's blocks are measured when their time within the buffer has elapsed since
// its arrival: feed() stores the buffer, advance() measures what is due. UI thread only.
#include <QByteArray>
#include <QVector>
#include <QtGlobal>
#include <deque>

class TMeterBallistics {
public:
    TMeterBallistics();

    void setSensitivity(double db);  // the floor, negative dB; default -60
    double sensitivity() const { return m_floorDb; }
    void setDecay(int blocks);        // 1..64, clamped; default 16
    int decay() const { return m_decay; }
    void setBlockSamples(int n);      // >= 1; default 80
    int blockSamples() const { return m_blockSamples; }

    // pcm: 8-bit unsigned or 16-bit signed little-endian, interleaved; arrivalMs: clock
    // value at arrival. A buffer still pending is replaced (its remaining blocks dropped).
    void feed(const QByteArray &pcm, int bitsPerSample, int channels, int sampleRate, qint64 arrivalMs);
    // Measures every block due at nowMs.
    void advance(qint64 nowMs);
    // Feeds and measures all blocks at once.
    void feedAll(const QByteArray &pcm, int bitsPerSample, int channels);

    // Level the needle shows, in dB full scale, never below sensitivity().
    double levelDb() const;
    // Whether no block still to be measured can move the needle: it rests at the floor and
    // every pending block is at or below the floor, so measuring them leaves it there.
    bool settled() const;
    // Needle deflection 0 (floor) .. 1 (0 dB).
    double deflection() const;

    void reset();

private:
    void measure(qint64 dueSamples);
    void measureBlock(const qint16 *samples, int count);
    double blockDb(const qint16 *samples, int count) const;
    void push(double db);
    void pop();
    void findLastRaisingBlock();

    double m_floorDb = -60.0;
    int m_decay = 16;
    int m_blockSamples = 80;
    std::deque<double> m_history;  // last decay() block levels in dB
    double m_sum = 0.0;
    int m_raised = 0;  // entries of m_history above the floor
    int m_lastRaisingBlock = -1;  // the last block of m_pending above the floor; -1: none

    QVector<qint16> m_pending;  // mono samples of the buffer being measured
    int m_nextBlock = 0;
    int m_sampleRate = 8000;
    qint64 m_arrivalMs = 0;
};
