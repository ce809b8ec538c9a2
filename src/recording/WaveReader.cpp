// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/WaveReader.h"

#include "recording/WaveUnits.h"

#include <QBuffer>
#include <QIODevice>
#include <algorithm>
#include <cstring>

namespace {

bool readAt(QIODevice &dev, qint64 pos, char *dst, qint64 count) {
    return dev.seek(pos) && dev.read(dst, count) == count;
}

QByteArray readBytesAt(QIODevice &dev, qint64 pos, qint64 count) {
    if (count <= 0 || !dev.seek(pos))
        return {};
    return dev.read(count);
}

bool sameId(const char *p, const char *id) { return std::memcmp(p, id, 4) == 0; }

// The zero-filled format record of at least 18 bytes; a 16-byte chunk reads with cbSize 0.
WaveFormat parseFormat(QByteArray rec) {
    if (rec.size() < 18)
        rec.append(QByteArray(18 - rec.size(), '\0'));
    const char *p = rec.constData();
    WaveFormat f;
    f.formatTag = riff::getU16(p);
    f.channels = riff::getU16(p + 2);
    f.samplesPerSec = riff::getU32(p + 4);
    f.avgBytesPerSec = riff::getU32(p + 8);
    f.blockAlign = riff::getU16(p + 12);
    f.bitsPerSample = riff::getU16(p + 14);
    if (!f.isPcm()) {
        const qsizetype cb = riff::getU16(p + 16);
        f.extra = rec.mid(18, std::min<qsizetype>(cb, rec.size() - 18));
    }
    return f;
}

// Block align and byte rate from bits and channels, whatever the file says. False when
// they do not fit the record's fields.
bool recomputePcm(WaveFormat &f) {
    const qint64 block = qint64(f.bitsPerSample) * f.channels / 8;
    const qint64 rate = block * f.samplesPerSec;
    if (block <= 0 || block > 0xffff || rate > 0xffffffffLL)
        return false;
    f.blockAlign = static_cast<uint16_t>(block);
    f.avgBytesPerSec = static_cast<uint32_t>(rate);
    return true;
}

void readInfoList(QIODevice &dev, qint64 pos, qint64 end, WaveInfo &out) {
    char h[8];
    while (pos + 8 <= end && readAt(dev, pos, h, 8) && riff::isFourCC(h)) {
        const qint64 size = riff::getU32(h + 4);
        const qint64 len = std::min(size, end - pos - 8);
        const int index = riff::infoIndex(QByteArrayView(h, 4));
        if (index >= 0) {
            QByteArray text = readBytesAt(dev, pos + 8, len);
            const qsizetype zero = text.indexOf('\0');
            if (zero >= 0)
                text.truncate(zero);
            out.info[index] = QString::fromUtf8(text);
        }
        pos += 8 + size + (size & 1);
    }
}

}  // namespace

std::optional<WaveInfo> readWaveInfo(QIODevice &dev) {
    const qint64 fileSize = dev.size();
    char h[12];
    if (fileSize < 12 || !readAt(dev, 0, h, 12) || !sameId(h, "RIFF") || !sameId(h + 8, "WAVE"))
        return std::nullopt;
    const qint64 riffEnd = std::min<qint64>(8 + qint64(riff::getU32(h + 4)), fileSize);

    WaveInfo out;
    out.fileSize = fileSize;
    bool haveFmt = false, haveData = false, haveFact = false, haveDisp = false;
    qint64 audioStart = -1;
    qint64 audioEnd = fileSize;
    qint64 declaredData = 0;
    bool awaitingAudioEnd = false;

    qint64 pos = 12;
    while (pos + 8 <= fileSize) {
        if (!readAt(dev, pos, h, 8) || !riff::isFourCC(h))
            break;
        qint64 size = riff::getU32(h + 4);
        // A header exactly where the declared audio (and its pad byte) ends is the chunk
        // that follows the audio, even when the RIFF size was never written.
        const bool afterDeclaredAudio =
            awaitingAudioEnd && declaredData > 0 &&
            (pos == audioStart + declaredData ||
             ((declaredData & 1) && pos == audioStart + declaredData + 1));
        if (awaitingAudioEnd) {
            if (afterDeclaredAudio)
                audioEnd = audioStart + declaredData;  // the pad byte is not audio
            else if (pos + 8 + size <= riffEnd)
                audioEnd = pos;
        }
        if (pos + 8 + size > riffEnd) {
            // Past the RIFF chunk: junk after a finished file, or, when the sizes were
            // never written, audio that merely looks like a header. Such a header ends the
            // audio only where the declared audio ends.
            if (haveFmt && haveData)
                break;
            size = std::min(size, fileSize - pos - 8);
        }
        awaitingAudioEnd = false;
        if (sameId(h, "fmt ")) {
            if (haveFmt)
                break;
            haveFmt = true;
            out.format = parseFormat(readBytesAt(dev, pos + 8, std::min<qint64>(size, 18 + 0xffff)));
        } else if (sameId(h, "data")) {
            if (haveData)
                break;
            haveData = true;
            audioStart = pos + 8;
            declaredData = riff::getU32(h + 4);
            awaitingAudioEnd = true;
        } else if (sameId(h, "fact")) {
            if (haveFact)
                break;
            haveFact = true;  // its count is not used: the audio tells the length
        } else if (sameId(h, "LIST")) {
            char type[4];
            if (size >= 4 && readAt(dev, pos + 8, type, 4) && sameId(type, "INFO"))
                readInfoList(dev, pos + 12, pos + 8 + size, out);
        } else if (sameId(h, "DISP") && !haveDisp) {
            haveDisp = true;
            out.disp = readBytesAt(dev, pos + 8, std::min(size, WaveInfo::kMaxDispBytes));
        }
        pos += 8 + size + (size & 1);
    }

    if (!haveFmt || !haveData)
        return std::nullopt;
    WaveFormat &f = out.format;
    if (f.isPcm() && !recomputePcm(f))
        return std::nullopt;
    if (f.channels == 0 || f.samplesPerSec == 0 || f.avgBytesPerSec == 0 || f.blockAlign == 0)
        return std::nullopt;

    out.dataOffset = audioStart;
    const qint64 span = std::max<qint64>(0, audioEnd - audioStart);
    out.dataSize = span / f.blockAlign * f.blockAlign;
    out.sampleCount = waveunits::bytesToSamples(out.dataSize, f);
    return out;
}

QString SoundCardRateProblem(qint64 samplesPerSec) {
    return QStringLiteral("The sample rate of %1 Hz is not one a sound card can have (%2 to %3 Hz)")
        .arg(samplesPerSec)
        .arg(kMinSoundCardRate)
        .arg(kMaxSoundCardRate);
}

std::optional<WaveInfo> readWaveInfo(const QByteArray &bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    return readWaveInfo(buffer);
}
