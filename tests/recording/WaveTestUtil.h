// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Helpers of the wave tests: synthetic WAV bytes, test signals, files and outside readers.
#include "platform/DiskSpace.h"
#include "platform/WaveFormat.h"
#include "recording/Riff.h"

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cmath>
#include <csignal>
#include <sys/resource.h>

namespace wavetest {

inline QByteArray u16(uint16_t v) {
    QByteArray b;
    riff::putU16(b, v);
    return b;
}

inline QByteArray u32(uint32_t v) {
    QByteArray b;
    riff::putU32(b, v);
    return b;
}

// A chunk with its size field (the real size unless given) and a pad byte when odd.
inline QByteArray chunk(const char *id, const QByteArray &body, qint64 declared = -1) {
    QByteArray c(id, 4);
    c += u32(static_cast<uint32_t>(declared < 0 ? body.size() : declared));
    c += body;
    if (body.size() & 1)
        c += '\0';
    return c;
}

inline QByteArray fmtBody(const WaveFormat &f, bool withCbSize) {
    QByteArray b = u16(f.formatTag) + u16(f.channels) + u32(f.samplesPerSec) +
                   u32(f.avgBytesPerSec) + u16(f.blockAlign) + u16(f.bitsPerSample);
    if (withCbSize)
        b += u16(f.cbSize()) + f.extra;
    return b;
}

// "RIFF" <size> "WAVE" + chunks; the RIFF size is the real one unless given.
inline QByteArray riffFile(const QByteArray &chunks, qint64 declared = -1) {
    return QByteArray("RIFF", 4) + u32(static_cast<uint32_t>(declared < 0 ? chunks.size() + 4 : declared)) +
           QByteArray("WAVE", 4) + chunks;
}

// A tone of `bytes` bytes in the format (8-bit unsigned or 16-bit signed PCM samples;
// for other formats a byte pattern), different for every byte position.
inline QByteArray tone(const WaveFormat &f, qint64 bytes, double hz = 440.0) {
    QByteArray out;
    out.reserve(bytes);
    if (!f.isPcm()) {
        for (qint64 i = 0; i < bytes; ++i)
            out.append(static_cast<char>((i * 37 + 11) & 0xff));
        return out;
    }
    const int channels = std::max(1, int(f.channels));
    for (qint64 n = 0; out.size() < bytes; ++n) {
        const double v = std::sin(2 * M_PI * hz * double(n / channels) / f.samplesPerSec);
        if (f.bitsPerSample == 16)
            out += u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 12000))));
        else
            out.append(static_cast<char>(128 + std::lround(v * 90)));
    }
    out.truncate(bytes);
    return out;
}

inline QByteArray readAll(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writeAll(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs an outside program with arguments (no shell) and waits for it.
inline ToolResult runTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    ToolResult r;
    if (!p.waitForFinished(60000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    r.err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    return r;
}

// "key=value" lines of ffprobe's default writer for the first audio stream.
inline QString ffprobeField(const QString &path, const QString &field) {
    const ToolResult r = runTool("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                             "stream=" + field, "-of", "default=nw=1:nk=1", path});
    return r.exitCode == 0 ? r.out : QStringLiteral("ffprobe failed: ") + r.err;
}

// Free space that a test sets; remembers the path it was asked about.
class FakeDiskSpace final : public DiskSpace {
public:
    qint64 free = qint64(1) << 40;
    mutable QString lastPath;
    mutable int queries = 0;
    qint64 freeBytes(const QString &path) const override {
        lastPath = path;
        ++queries;
        return free;
    }
    qint64 totalBytes(const QString &) const override { return qint64(1) << 41; }
};

// Makes writes beyond `bytes` fail with EFBIG (as on a full drive) for the scope.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit l = m_old;
        l.rlim_cur = bytes;
        m_ok = setrlimit(RLIMIT_FSIZE, &l) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    bool ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_ok = false;
};

}  // namespace wavetest
