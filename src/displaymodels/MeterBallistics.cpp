// SPDX-License-Identifier: GPL-3.0-or-later
#include "displaymodels/MeterBallistics.h"

#include "displaymodels/PcmSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Turns PCM buffers into a needle position by averaging the peak levels of recent blocks. feed()
// stores a mono buffer, advance() measures the blocks that are due, and levelDb() reads a running
// sum over m_history. push() and pop() keep the sum and the count of raised entries in step with
// that history.
TMeterBallistics::TMeterBallistics() = default;

void TMeterBallistics::setSensitivity(double db)
{
    // A floor of at most -1 keeps the division in deflection() away from zero. The history is
    // reset because m_raised was counted against the old floor.
    m_floorDb = std::min(db, -1.0);
    reset();
}

void TMeterBallistics::setDecay(int blocks)
{
    m_decay = std::clamp(blocks, 1, 64);
    while (int(m_history.size()) > m_decay)
        pop();
}

void TMeterBallistics::push(double db)
{
    m_history.push_back(db);
    m_sum += db;
    if (db > m_floorDb)
        ++m_raised;
}

void TMeterBallistics::pop()
{
    const double db = m_history.front();
    m_sum -= db;
    if (db > m_floorDb)
        --m_raised;
    m_history.pop_front();
}

// With nothing pending, 0 > -1 holds, so only the history decides.
bool TMeterBallistics::settled() const { return m_raised == 0 && m_nextBlock > m_lastRaisingBlock; }

void TMeterBallistics::findLastRaisingBlock()
{
    m_lastRaisingBlock = -1;
    const int blocks = int(m_pending.size() / m_blockSamples);
    // Searching from the end stops at the first hit, which is the last block that can lift the
    // needle.
    for (int b = blocks - 1; b >= 0; --b) {
        if (blockDb(m_pending.constData() + qsizetype(b) * m_blockSamples, m_blockSamples) > m_floorDb) {
            m_lastRaisingBlock = b;
            break;
        }
    }
}

void TMeterBallistics::setBlockSamples(int n) { m_blockSamples = std::max(n, 1); }

void TMeterBallistics::feed(const QByteArray &pcm, int bitsPerSample, int channels, int sampleRate,
                            qint64 arrivalMs)
{
    // Blocks left of the previous buffer are measured now rather than lost.
    measure(m_pending.size());
    m_pending = pcmToMono16(pcm, bitsPerSample, channels);
    m_nextBlock = 0;
    findLastRaisingBlock();
    m_sampleRate = sampleRate > 0 ? sampleRate : 8000;
    m_arrivalMs = arrivalMs;
}

void TMeterBallistics::advance(qint64 nowMs)
{
    // Samples whose time has come: elapsed ms * rate / 1000, kept exact and free of overflow.
    const qint64 elapsed = nowMs - m_arrivalMs;
    if (elapsed < 0)
        return;
    // Below 2^31 ms the product with an int rate fits in 64 bits; from there on the whole buffer
    // is due. For example, 25 ms at 8000 Hz gives 200 samples.
    const qint64 due = elapsed >= qint64(1) << 31 ? m_pending.size() : elapsed * m_sampleRate / 1000;
    measure(due);
}

// Measures the blocks that start before sample `due`.
void TMeterBallistics::measure(qint64 due)
{
    const int blocks = int(m_pending.size() / m_blockSamples);
    // A block starting exactly at due counts: with 80-sample blocks and due 200, those at 0, 80
    // and 160 are measured. An incomplete block at the end is skipped.
    while (m_nextBlock < blocks && qint64(m_nextBlock) * m_blockSamples <= due) {
        measureBlock(m_pending.constData() + qsizetype(m_nextBlock) * m_blockSamples, m_blockSamples);
        ++m_nextBlock;
    }
}

void TMeterBallistics::feedAll(const QByteArray &pcm, int bitsPerSample, int channels)
{
    feed(pcm, bitsPerSample, channels, 8000, 0);
    measure(m_pending.size());
}

double TMeterBallistics::blockDb(const qint16 *samples, int count) const
{
    int peak = 0;
    for (int i = 0; i < count; ++i)
        peak = std::max(peak, std::abs(int(samples[i])));
    // Silence has no logarithm and returns the floor. A peak of 16384 gives about -6 dB.
    return peak > 0 ? std::max(20.0 * std::log10(peak / 32768.0), m_floorDb) : m_floorDb;
}

void TMeterBallistics::measureBlock(const qint16 *samples, int count)
{
    push(blockDb(samples, count));
    while (int(m_history.size()) > m_decay)
        pop();
}

double TMeterBallistics::levelDb() const
{
    // Blocks not yet seen count as silence, so the needle also rises over decay() blocks.
    if (m_history.empty())
        return m_floorDb;
    const double missing = double(m_decay - int(m_history.size()));
    // One block at 0 dB with decay 16 and floor -60 gives 15 * -60 / 16 = -56.25. The clamp also
    // absorbs rounding drift in the running sum.
    return std::clamp((m_sum + missing * m_floorDb) / m_decay, m_floorDb, 0.0);
}

double TMeterBallistics::deflection() const { return (levelDb() - m_floorDb) / -m_floorDb; }

void TMeterBallistics::reset()
{
    m_history.clear();
    m_sum = 0.0;
    m_raised = 0;
    m_pending.clear();
    m_nextBlock = 0;
    m_lastRaisingBlock = -1;
}
