/*
 * Keeps the floor in dB, the decay and the block size it is given. levelDb() returns that floor
 * and deflection() returns 0 whatever is fed, since feeding, advancing and resetting change
 * nothing.
 */
#include "widgets/MeterBallistics.h"

TMeterBallistics::TMeterBallistics() = default;
void TMeterBallistics::setSensitivity(double db) { m_floorDb = db; }
void TMeterBallistics::setDecay(int blocks) { m_decay = blocks; }
void TMeterBallistics::setBlockSamples(int n) { m_blockSamples = n; }
void TMeterBallistics::feed(const QByteArray &, int, int, int, qint64) {}
void TMeterBallistics::advance(qint64) {}
void TMeterBallistics::feedAll(const QByteArray &, int, int) {}
double TMeterBallistics::levelDb() const { return m_floorDb; }
double TMeterBallistics::deflection() const { return 0; }
void TMeterBallistics::reset() {}
void TMeterBallistics::measureBlock(const qint16 *, int) {}
