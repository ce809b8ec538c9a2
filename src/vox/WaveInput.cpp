// SPDX-License-Identifier: GPL-3.0-or-later
#include "vox/WaveInput.h"

#include "platform/AppError.h"
#include "recording/WaveReader.h"
#include "shell/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {

// A multiple of 1, 2 and 4 bytes, so a full chunk splits no mono or stereo frame of 8 or 16 bits.
constexpr qint64 kChunkBytes = 64 * 1024;

// open() must return true before the other calls: it fills in the header's data and places the
// file at the first sample. read() then counts m_left down to 0.
class PlainWaveInput final : public VoxInput {
public:
    PlainWaveInput(const QString &path, int outBits) : m_path(path), m_outBits(outBits) {}

    // True when the file opens and is a WAV file of plain PCM in the layout `out` but for
    // the width.
    bool open(const PcmFormat &out) {
        if (!QFileInfo(m_path).isFile() || !OpenRegularFile(m_file, m_path, QIODevice::ReadOnly).isEmpty())
            return false;
        const std::optional<WaveInfo> info = readWaveInfo(m_file);
        if (!info)
            return false;
        const WaveFormat &f = info->format;
        const bool plain = f.isPcm() && (f.bitsPerSample == 8 || f.bitsPerSample == 16);
        // Rate and channels must match exactly, since only the width is converted here.
        if (!plain || qint64(f.samplesPerSec) != out.sampleRate || f.channels != out.channels)
            return false;
        m_info = *info;
        m_left = m_info.dataSize;
        return m_file.seek(m_info.dataOffset);
    }

    QByteArray read() override {
        const qint64 want = std::min(m_left, kChunkBytes);
        if (want <= 0)
            return {};
        QByteArray bytes = m_file.read(want);
        if (bytes.isEmpty() && m_file.error() != QFileDevice::NoError)
            throw AppError(QStringLiteral("%1: %2").arg(m_path, m_file.errorString()));
        // An empty read without an error means the file ends before the size in its header; m_left
        // drops to 0, so progress() reports 1.
        m_left = bytes.isEmpty() ? 0 : m_left - bytes.size();
        return widen(bytes);
    }

    qint64 durationMs() const override {
        // 16000 bytes at 8000 bytes a second give 2000 ms.
        return m_info.format.avgBytesPerSec > 0 ? m_info.dataSize * 1000 / m_info.format.avgBytesPerSec : -1;
    }

    double progress() const override {
        return m_info.dataSize > 0 ? 1.0 - double(m_left) / double(m_info.dataSize) : 1.0;
    }

private:
    QByteArray widen(const QByteArray &in) const {
        const int inBits = m_info.format.bitsPerSample;
        if (inBits == m_outBits)
            return in;
        const auto *src = reinterpret_cast<const uchar *>(in.constData());
        // Samples are little-endian, so the high byte is the second: 0x1234 becomes 0x12 + 128 =
        // 146, and silence (0) becomes 128.
        if (inBits == 16) {
            QByteArray out(in.size() / 2, Qt::Uninitialized);
            auto *dst = reinterpret_cast<uchar *>(out.data());
            for (qsizetype i = 0; i < out.size(); ++i)
                dst[i] = uchar((src[2 * i + 1] + 128) & 0xFF);
            return out;
        }
        QByteArray out(in.size() * 2, Qt::Uninitialized);
        auto *dst = reinterpret_cast<uchar *>(out.data());
        // The reverse way: 128 becomes 0, 255 becomes 127 * 256 = 32512 and 0 becomes -32768.
        for (qsizetype i = 0; i < in.size(); ++i) {
            dst[2 * i] = 0;
            dst[2 * i + 1] = uchar((src[i] - 128) & 0xFF);
        }
        return out;
    }

    QString m_path;
    WaveInfo m_info;
    qint64 m_left = 0;
    int m_outBits;
    QFile m_file;
};

}  // namespace

std::unique_ptr<VoxInput> OpenPlainWaveInput(const QString &path, const PcmFormat &out) {
    // widen() knows these two widths only.
    if (out.bitsPerSample != 8 && out.bitsPerSample != 16)
        return nullptr;
    auto input = std::make_unique<PlainWaveInput>(path, out.bitsPerSample);
    if (!input->open(out))
        return nullptr;
    return input;
}

std::unique_ptr<VoxInput> OpenVoxInput(const QString &path, const PcmFormat &out, VoxCodecs &codecs) {
    // Tried first, so that the codecs are asked only for what this reader declines.
    if (auto wave = OpenPlainWaveInput(path, out))
        return wave;
    return codecs.openInput(path, out);
}
