// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/Conversion.h"

#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "formats/InputEncoder.h"
#include "log/LogText.h"
#include "platform/DiskSpace.h"
#include "recording/Riff.h"
#include "recording/Wave.h"
#include "recording/WaveUnits.h"
#include "recording/WaveReader.h"

#include <QtEndian>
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
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Free bytes that must stay on T's drive beyond each converted block.
constexpr qint64 kSpareBytes = 10240;
// The free space is read again once what was free at the last reading, less what was
// written since, comes within this of a block's need.
constexpr qint64 kRecheckBytes = 64LL << 20;

QString systemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void unable(const QString &reason) {
    throw ConversionFailure(kUnableToConvert, reason);
}

// The process's file mode creation mask, read without changing it (umask() would, for a
// moment, for every thread); 022 when the system does not say.
mode_t currentUmask() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
    }
    return 022;
}

// The new file under its temporary name, laid out as the recorder writes a recording
// (recording/Wave.h): header, "data", pad byte after odd audio, "fact" for formats other
// than PCM. Nobody reads it before it is complete, so its audio goes out in large writes and
// its header is written once, at the end. Until commit() it is removed on the way out,
// whatever ends the conversion.
class TemporaryTarget {
public:
    explicit TemporaryTarget(const QString &target) {
        const QFileInfo t(target);
        // A unique name made beside T, so the final rename stays on T's file system.
        QByteArray name = QFile::encodeName(t.absoluteDir().filePath(QStringLiteral("wXXXXXX")));
        m_fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (m_fd < 0)
            unable(QStringLiteral("%1: %2").arg(t.absolutePath(), systemText(errno)));
        m_path = QFile::decodeName(name);
        // The permissions of any new file (mkostemp makes it the owner's alone).
        if (::fchmod(m_fd, 0666 & ~currentUmask()) != 0)
            unable(QStringLiteral("%1: %2").arg(m_path, systemText(errno)));
    }
    ~TemporaryTarget() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_committed)
            QFile::remove(m_path);
    }
    TemporaryTarget(const TemporaryTarget &) = delete;
    TemporaryTarget &operator=(const TemporaryTarget &) = delete;

    const QString &path() const { return m_path; }

    // Starts the file in `format`: the header with zero sizes, kept in the buffer.
    void create(const WaveFormat &format) {
        m_format = format;
        m_buffer.reserve(kBufferBytes);
        append(headerBytes(0));
        m_dataOffset = qint64(m_buffer.size());
    }

    // Appends audio. False when it cannot be written (the system's words in writeError(),
    // empty when the file would pass the 4 GiB of RIFF sizes).
    bool write(const QByteArray &bytes) {
        if (finalFileSize(m_dataSize + bytes.size()) > TMMWave::kMaxFileSize)
            return false;
        if (qsizetype(m_buffer.size()) + bytes.size() > kBufferBytes && !flush())
            return false;
        if (bytes.size() >= kBufferBytes) {
            if (!writeAll(bytes.constData(), bytes.size()))
                return false;
        } else {
            append(bytes);
        }
        m_dataSize += bytes.size();
        return true;
    }
    const QString &writeError() const { return m_writeError; }

    // Finishes the file (the closing chunks, then the header with its sizes), checks what
    // reached the disk, makes it durable and puts it in T's place.
    void commit(const QString &target) {
        QByteArray tail(m_dataSize & 1, '\0');
        if (!m_format.isPcm()) {
            tail.append("fact", 4);
            riff::putU32(tail, 4);
            riff::putU32(tail, uint32_t(std::min<qint64>(waveunits::bytesToSamples(m_dataSize, m_format),
                                                         0xffffffffLL)));
        }
        append(tail);
        const QByteArray header = headerBytes(finalFileSize(m_dataSize));
        if (!flush() || !pwriteAll(header, 0))
            unable(m_writeError);
        QFile written;
        const QString opened = OpenRegularFile(written, m_path, QIODevice::ReadOnly);
        if (!opened.isEmpty())
            unable(QStringLiteral("%1: %2").arg(m_path, opened));
        // Read back: a file cut short by the disk never replaces T.
        const std::optional<WaveInfo> info = readWaveInfo(written);
        // (The reader counts the pad byte after odd audio that ends the file as audio.)
        const bool whole =
            info && (info->dataSize == m_dataSize || ((m_dataSize & 1) && info->dataSize == m_dataSize + 1));
        if (!whole || info->format != m_format)
            unable(QStringLiteral("The new file could not be written whole"));
        written.close();
        // On the disk before it takes T's place: after a power cut T is the old file or
        // the whole new one. Only the file's own data and size are waited for.
        if (::fsync(m_fd) != 0)
            unable(systemText(errno));
        ::close(m_fd);
        m_fd = -1;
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
    static constexpr qsizetype kBufferBytes = 1 << 20;

    // "RIFF" size "WAVE", the "fmt " chunk, "data" and the audio's size, for a file of
    // `fileSize` bytes (0: sizes unknown yet).
    QByteArray headerBytes(qint64 fileSize) const {
        QByteArray h = WaveHeaderBytes(m_format);
        if (fileSize > 0) {
            qToLittleEndian(uint32_t(fileSize - 8), h.data() + 4);
            qToLittleEndian(uint32_t(m_dataSize), h.data() + h.size() - 4);
        }
        return h;
    }

    qint64 finalFileSize(qint64 dataBytes) const {
        return m_dataOffset + dataBytes + (dataBytes & 1) + (m_format.isPcm() ? 0 : 12);
    }

    void append(const QByteArray &bytes) { m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end()); }

    // Writes the buffer out; it keeps its memory for the next bytes.
    bool flush() {
        const bool ok = writeAll(m_buffer.data(), qint64(m_buffer.size()));
        m_buffer.clear();
        return ok;
    }

    bool writeAll(const char *data, qint64 count) {
        while (count > 0) {
            const ssize_t n = ::write(m_fd, data, size_t(std::min<qint64>(count, 1 << 30)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failed(n < 0 ? errno : ENOSPC);
            data += n;
            count -= n;
        }
        return true;
    }

    bool pwriteAll(const QByteArray &bytes, qint64 at) {
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n =
                ::pwrite(m_fd, bytes.constData() + done, size_t(bytes.size() - done), at + done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return failed(n < 0 ? errno : ENOSPC);
            done += n;
        }
        return true;
    }

    bool failed(int error) {
        if (m_writeError.isEmpty())
            m_writeError = systemText(error);
        return false;
    }

    QString m_path;
    int m_fd = -1;
    WaveFormat m_format;
    std::vector<char> m_buffer;
    qint64 m_dataOffset = 0;
    qint64 m_dataSize = 0;
    QString m_writeError;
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
    target.create(format);
    qint64 written = 0;
    // The free space is read before the first block, and again only when the blocks written
    // since could have used up what was free then but kRecheckBytes: on a roomy disk once
    // per conversion, on a nearly full one before every block. A disk that another program
    // fills meanwhile fails the write itself, and the conversion with it.
    qint64 freeAtCheck = -1;
    qint64 writtenAtCheck = 0;
    const auto put = [&](const QByteArray &bytes) {
        if (bytes.isEmpty())
            return;
        const qint64 needed = bytes.size() + kSpareBytes;
        if (freeAtCheck < 0 || freeAtCheck - (written - writtenAtCheck) < needed + kRecheckBytes) {
            freeAtCheck = seams.disk->freeBytes(T);
            writtenAtCheck = written;
            if (freeAtCheck < 0)
                unable(QStringLiteral("The free space of the disk cannot be read"));
            if (freeAtCheck < needed)
                unable(QStringLiteral("Not enough free space on the disk: %1 bytes free, %2 needed")
                           .arg(freeAtCheck)
                           .arg(needed));
        }
        if (!target.write(bytes)) {
            const QString why = target.writeError();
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
    target.commit(T);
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
