// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Conversion.h"

#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "formats/InputEncoder.h"
#include "log/LogText.h"
#include "platform/DiskSpace.h"
#include "recording/Wave.h"
#include "recording/WaveReader.h"
#include "shell/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

// Free bytes that must stay on T's drive beyond each converted block.
constexpr qint64 kSpareBytes = 10240;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void unable(const QString &reason) {
    throw ConversionFailure(kUnableToConvert, reason);
}

// The new file under its temporary name. Until commit() it is removed on the way out,
// whatever ends the conversion.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const QString &target) {
        const QFileInfo t(target);
        // A unique name made beside T, so the final rename stays on T's file system.
        QByteArray name = QFile::encodeName(t.absoluteDir().filePath(QStringLiteral("wXXXXXX")));
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            unable(QStringLiteral("%1: %2").arg(t.absolutePath(), systemText(errno)));
        ::close(fd);
        m_path = QFile::decodeName(name);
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
        const QString writeError = m_wave.writeError();
        QFile written;
        const QString opened = OpenRegularFile(written, m_path, QIODevice::ReadOnly);
        if (!opened.isEmpty())
            unable(QStringLiteral("%1: %2").arg(m_path, opened));
        // The writer finishes its header quietly; read it back so that a file cut short by
        // the disk never replaces T.
        const std::optional<WaveInfo> info = readWaveInfo(written);
        // (The reader counts the pad byte after odd audio that ends the file as audio.)
        const bool whole = info && (info->dataSize == dataBytes || ((dataBytes & 1) && info->dataSize == dataBytes + 1));
        if (!whole || info->format != format)
            unable(writeError.isEmpty() ? QStringLiteral("The new file could not be written whole")
                                        : writeError);
        if (::fsync(written.handle()) != 0)
            unable(systemText(errno));
        written.close();
        // Only a regular file is replaced (looked at again: it may have changed meanwhile).
        const QString absoluteTarget = QFileInfo(target).absoluteFilePath();
        const QString replaceable = ReplaceableOutput(absoluteTarget);
        if (!replaceable.isEmpty())
            unable(QStringLiteral("%1: %2; only a regular file is replaced").arg(target, replaceable));
        // One step: T is either the old file or the new one, never missing.
        if (std::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(absoluteTarget).constData())
            != 0)
            unable(QStringLiteral("%1: %2").arg(target, systemText(errno)));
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

    QFile source;
    // A FIFO or a device is refused before it could be waited on.
    const QString opened = OpenRegularFile(source, S, QIODevice::ReadOnly);
    if (!opened.isEmpty())
        unable(QStringLiteral("%1: %2").arg(S, opened));
    const std::optional<WaveInfo> in = readWaveInfo(source);
    if (!in)
        unable(QStringLiteral("%1: not a readable WAVE file").arg(S));
    if (!IsSoundCardRate(in->format.samplesPerSec))
        unable(QStringLiteral("%1: %2").arg(S, SoundCardRateProblem(in->format.samplesPerSec)));
    if (in->dataSize == 0)
        return false;
    if (SameFile(S, T))
        unable(
            QStringLiteral("%1 is the file being converted; a file is never converted onto itself").arg(T));
    const QString replaceable = ReplaceableOutput(T);
    if (!replaceable.isEmpty())
        unable(QStringLiteral("%1: %2; only a regular file is replaced").arg(T, replaceable));
    if (!seams.codecs->canDecode(in->format))
        throw ConversionFailure(kNotValidForConversion, FormatDecoder::unsupportedText(in->format));
    if (!seams.codecs->canRecord(format))
        throw ConversionFailure(kNotValidForConversion,
                                QStringLiteral("The target format cannot be written"));
    if (!seams.disk)
        unable(QStringLiteral("The free space of the disk cannot be read"));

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
            unable(e.message());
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
    } catch (const AppError &e) {
        unable(QStringLiteral("%1: %2").arg(target.path(), e.message()));
    }
    qint64 written = 0;
    const auto put = [&](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return;
        const qint64 free = seams.disk->freeBytes(T);
        if (free < 0)
            unable(QStringLiteral("The free space of the disk cannot be read"));
        if (free < bytes.size() + kSpareBytes)
            unable(QStringLiteral("Not enough free space on the disk: %1 bytes free, %2 needed")
                       .arg(free)
                       .arg(bytes.size() + kSpareBytes));
        if (target.wave().write(bytes) != bytes.size()) {
            const QString why = target.wave().writeError();
            unable(why.isEmpty() ? QStringLiteral("The new file cannot grow any further") : why);
        }
        written += bytes.size();
    };
    // Audio decoded from S, in PCM bytes: a source of which nothing decodes is no conversion.
    qint64 decodedBytes = 0;
    const auto pcmOf = [&](QByteArray decoded) {
        decodedBytes += decoded.size();
        return resampler ? resampler->convert(decoded) : decoded;
    };

    const qint64 total = in->dataSize;
    const qint64 blockBytes = ConversionBlockBytes(in->format);
    if (seams.progress)
        seams.progress(0, total);
    if (seams.cancelRequested && seams.cancelRequested())
        throw ConversionCancelled();
    if (!source.seek(in->dataOffset))
        unable(QStringLiteral("%1: %2").arg(S, source.errorString()));
    QByteArray block;
    for (qint64 done = 0; done < total;) {
        const qint64 want = std::min(blockBytes, total - done);
        block.resize(want);
        const qint64 got = source.read(block.data(), want);
        if (got != want)
            unable(got < 0 ? QStringLiteral("%1: %2").arg(S, source.errorString())
                           : QStringLiteral("%1: the file ended early (changed while it was read)").arg(S));
        done += want;
        const bool last = done == total;
        const QByteArray out = codecStep([&] {
            QByteArray pcm = pcmOf(decoder->decode(block));
            if (last) {
                pcm += pcmOf(decoder->flush());
                if (decodedBytes == 0)
                    return QByteArray();
                if (resampler)
                    pcm += resampler->flush();
            }
            QByteArray encoded = encoder->encode(pcm);
            if (last)
                encoded += encoder->flush();
            return encoded;
        });
        if (last && decodedBytes == 0)
            unable(
                QStringLiteral("%1: no audio could be decoded from it (the data does not match its format)")
                    .arg(S));
        put(out);
        if (seams.progress)
            seams.progress(done, total);
        if (!last && seams.cancelRequested && seams.cancelRequested())
            throw ConversionCancelled();
    }
    source.close();
    target.commit(T, format, written);
    return true;
}

QString ConversionLog::text() const {
    switch (outcome) {
    case NoSourceLog:
        return {};
    case Copied:
        return QStringLiteral("Log copied to %1").arg(QFileInfo(targetLog).fileName());
    case TargetExists:
        return QStringLiteral("%1 already exists and was left as it was")
            .arg(QFileInfo(targetLog).fileName());
    case Failed:
        return QStringLiteral("The log could not be copied: %1").arg(reason);
    }
    return {};
}

ConversionLog CopyConversionLog(const QString &S, const QString &T) {
    ConversionLog r;
    r.sourceLog = ChangeFileExt(QFileInfo(S).absoluteFilePath(), QStringLiteral(".log"));
    r.targetLog = ChangeFileExt(QFileInfo(T).absoluteFilePath(), QStringLiteral(".log"));
    QFile from;
    int error = 0;
    const QString opened = OpenRegularFile(from, r.sourceLog, QIODevice::ReadOnly, &error);
    if (!opened.isEmpty()) {
        if (error == ENOENT)
            return r;
        r.outcome = ConversionLog::Failed;
        r.reason = QStringLiteral("%1: %2").arg(r.sourceLog, opened);
        return r;
    }
    // Anything of that name, even a dangling link, is left alone.
    if (QFileInfo(r.targetLog).exists() || QFileInfo(r.targetLog).isSymLink()) {
        r.outcome = ConversionLog::TargetExists;
        return r;
    }
    QFile to;
    // NewOnly: a log that appears meanwhile is never written over.
    const QString created =
        OpenRegularFile(to, r.targetLog, QIODevice::WriteOnly | QIODevice::NewOnly, &error);
    if (!created.isEmpty()) {
        r.outcome = error == EEXIST ? ConversionLog::TargetExists : ConversionLog::Failed;
        r.reason = created;
        return r;
    }
    bool ok = true;
    QString why;
    for (;;) {
        const QByteArray chunk = from.read(1 << 16);
        if (chunk.isEmpty()) {
            if (from.error() != QFileDevice::NoError) {
                ok = false;
                why = from.errorString();
            }
            break;
        }
        if (to.write(chunk) != chunk.size()) {
            ok = false;
            why = to.errorString();
            break;
        }
    }
    if (ok && !to.flush()) {
        ok = false;
        why = to.errorString();
    }
    to.close();
    if (!ok) {
        QFile::remove(r.targetLog);
        r.outcome = ConversionLog::Failed;
        r.reason = why;
        return r;
    }
    r.outcome = ConversionLog::Copied;
    return r;
}
