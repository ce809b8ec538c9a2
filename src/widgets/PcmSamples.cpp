/*
 * Returns an empty vector whatever bytes and layout it is given.
 */
#include "widgets/PcmSamples.h"

QVector<qint16> pcmToMono16(const QByteArray &, int, int) { return {}; }
