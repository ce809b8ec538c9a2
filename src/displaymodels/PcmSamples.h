// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Decodes interleaved PCM into mono 16-bit samples for the displays: 8-bit unsigned becomes
// (s - 128) * 256, 16-bit signed little-endian is taken as is, channels are averaged.
#include <QByteArray>
#include <QVector>
#include <QtGlobal>

QVector<qint16> pcmToMono16(const QByteArray &pcm, int bitsPerSample, int channels);
