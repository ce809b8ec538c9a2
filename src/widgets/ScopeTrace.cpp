/*
 * Stores a length and a gain; feed() adds no samples and reset() empties them.
 */
#include "widgets/ScopeTrace.h"

TScopeTrace::TScopeTrace(int length) : m_length(length) {}
void TScopeTrace::setLength(int samples) { m_length = samples; }
void TScopeTrace::setGain(float gain) { m_gain = gain; }
void TScopeTrace::feed(const QByteArray &, int, int) {}
void TScopeTrace::reset() { m_samples.clear(); }
