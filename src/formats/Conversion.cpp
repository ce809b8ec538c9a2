#include "formats/Conversion.h"

#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "formats/InputEncoder.h"
#include "platform/AppError.h"
#include "platform/DiskSpace.h"
#include "recording/Wave.h"
#include "recording/WaveReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Free bytes that must stay on T's drive beyond each converted block.
constexpr qint64 kSpareBytes = 10240;

[[noreturn]] void unable() { throw AppError(QString::fromLatin1(kUnableToConvert)); }

// The new file under its temporary name. Until commit() it is removed on the way out,
// whatever ends the conversion.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const QString &target) {
        const QFileInfo t(target);
        // A unique name made beside T, so the final rename stays on T's file system.
        QTemporaryFile probe(t.absoluteDir().filePath(QStringLiteral("wXXXXXX.tmp")));
        probe.setAutoRemove(false);
        if (!probe.open())
            unable();
        m_path = probe.fileName();
    }
    ~TemporaryTarget() {
        if (m_committed)
            return;
        m_wave.close();
        QFile::remove(m_path);
    }
    TemporaryTarget(const TemporaryTarget &) = delete;
    TemporaryTarget &operator=(const TemporaryTarget &) = delete;

    TMMWave &wave() { return m_wave; }
    const QString &path() const { return m_path; }

    // Finishes the file, checks what reached the disk, and puts it in T's place.
    void commit(const QString &target, const WaveFormat &format, qint64 dataBytes) {
        m_wave.close();
        QFile written(m_path);
        if (!written.open(QIODevice::ReadOnly))
            unable();
        // The writer finishes its header quietly; read it back so that a file cut short by
        // the disk never replaces T.
        const std::optional<WaveInfo> info = readWaveInfo(written);
        // (The reader counts the pad byte after odd audio that ends the file as audio.)
        const bool whole = info && (info->dataSize == dataBytes || ((dataBytes & 1) && info->dataSize == dataBytes + 1));
        if (!whole || info->format != format)
            unable();
        if (::fsync(written.handle()) != 0)
            unable();
        written.close();
        // One step: T is either the old file or the new one, never missing.
        if (std::rename(QFile::encodeName(m_path).constData(),
                        QFile::encodeName(QFileInfo(target).absoluteFilePath()).constData()) != 0)
            unable();
        m_committed = true;
    }

private:
    QString m_path;
    TMMWave m_wave;
    bool m_committed = false;
};

}  // namespace

qint64 ConversionBlockBytes(const WaveFormat &source) {
    const qint64 align = std::max<qint64>(1, source.blockAlign);
    return std::max(align, qint64(source.avgBytesPerSec) / align * align);
}

bool ConvertFile(const QString &S, const QString &T, const WaveFormat &format,
                 const ConversionSeams &seams) {
    if (!seams.codecs || !seams.codecs->ACMPresent() || T.isEmpty())
        return false;

    QFile source(S);
    if (!QFileInfo(S).isFile() || !source.open(QIODevice::ReadOnly))
        unable();
    const std::optional<WaveInfo> in = readWaveInfo(source);
    if (!in)
        unable();
    if (in->dataSize == 0)
        return false;
    if (!seams.codecs->canDecode(in->format) || !seams.codecs->canRecord(format))
        throw AppError(QString::fromLatin1(kNotValidForConversion));
    if (!seams.disk)
        unable();

    // The codec stream: decoder, then rate and channels, then the encoder.
    std::unique_ptr<FormatDecoder> decoder;
    std::unique_ptr<PcmConverter> resampler;
    std::unique_ptr<StreamEncoder> encoder;
    const auto codecStep = [&seams](auto &&step) {
        try {
            return step();
        } catch (const AppError &e) {
            if (seams.codecError)
                seams.codecError(e.message());
            unable();
        }
    };
    codecStep([&] {
        decoder = std::make_unique<FormatDecoder>(in->format);
        if (decoder->sampleRate() != int(format.samplesPerSec) ||
            decoder->channels() != format.channels)
            resampler = std::make_unique<PcmConverter>(decoder->sampleRate(), decoder->channels(),
                                                       16, int(format.samplesPerSec),
                                                       format.channels, 16);
        encoder = seams.encoderFactory ? seams.encoderFactory(format)
                                       : std::make_unique<CodecStreamEncoder>(format);
        if (!encoder)
            throw AppError(QStringLiteral("No encoder for the target format"));
        return 0;
    });

    TemporaryTarget target(T);
    try {
        target.wave().create(target.path(), format);
    } catch (const AppError &) {
        unable();
    }
    qint64 written = 0;
    const auto put = [&](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return;
        const qint64 free = seams.disk->freeBytes(T);
        if (free < 0 || free < bytes.size() + kSpareBytes)
            unable();
        if (target.wave().write(bytes) != bytes.size())
            unable();
        written += bytes.size();
    };
    const auto pcmOf = [&](QByteArray decoded) {
        return resampler ? resampler->convert(decoded) : decoded;
    };

    const qint64 total = in->dataSize;
    const qint64 blockBytes = ConversionBlockBytes(in->format);
    if (seams.progress)
        seams.progress(0, total);
    if (!source.seek(in->dataOffset))
        unable();
    QByteArray block;
    for (qint64 done = 0; done < total;) {
        const qint64 want = std::min(blockBytes, total - done);
        block.resize(want);
        if (source.read(block.data(), want) != want)
            unable();
        done += want;
        const bool last = done == total;
        const QByteArray out = codecStep([&] {
            QByteArray pcm = pcmOf(decoder->decode(block));
            if (last) {
                pcm += pcmOf(decoder->flush());
                if (resampler)
                    pcm += resampler->flush();
            }
            QByteArray encoded = encoder->encode(pcm);
            if (last)
                encoded += encoder->flush();
            return encoded;
        });
        put(out);
        if (seams.progress)
            seams.progress(done, total);
    }
    source.close();
    target.commit(T, format, written);
    return true;
}
