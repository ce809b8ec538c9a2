// SPDX-License-Identifier: GPL-3.0-or-later
// One hour of 8 kHz 8-bit mono speech with silences between the phrases, converted into
// A-Law, IMA ADPCM, Microsoft ADPCM, GSM 6.10 and MPEG Layer-3 by `Sentrel --convert` and by
// the ffmpeg command, on the same file. Prints the wall and processor times of both and their
// ratio (Sentrel / ffmpeg); asserts nothing. Each run is repeated and the best kept, so that
// other work on the machine weighs less.
//
// The processor times (user + system of the child, from getrusage) are the figures to
// compare on a shared machine; the wall times are printed beside them.
//
//   bench_convert [minutes=60] [repeats=3] [program=the built Sentrel] [other program]
// With another program (another build's Sentrel) its processor time is measured beside.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

bool run(const QString &program, const QStringList &args, QString *error = nullptr) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(p.readAllStandardError());
        return false;
    }
    return true;
}

double childCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The audio of an 8 kHz 8-bit mono WAV made by sox (44-byte header).
QByteArray pcmOf(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().mid(44);
}

bool writeWav(const QString &path, const QByteArray &pcm) {
    QByteArray h("RIFF");
    const auto u32 = [&h](quint32 v) { h.append(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&h](quint16 v) { h.append(reinterpret_cast<const char *>(&v), 2); };
    u32(quint32(36 + pcm.size()));
    h.append("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(8000);
    u32(8000);
    u16(1);
    u16(8);
    h.append("data");
    u32(quint32(pcm.size()));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.write(pcm) == pcm.size();
}

// Phrases of a dispatcher's evening, spoken by espeak-ng, with silences of 1 to 9 seconds
// between them, repeated up to `seconds`.
bool makeSpeech(const QString &dir, const QString &path, int seconds) {
    const char *phrases[] = {
        "Unit four, respond to the north gate.",
        "Engine seven is on scene, two vehicles, no injuries.",
        "Dispatch, copy that, clear at fourteen twenty.",
        "Medic one en route to Harbour Street, ETA six minutes.",
        "All units, be advised, road closed at the river bridge.",
    };
    QList<QByteArray> spoken;
    int n = 0;
    for (const char *text : phrases) {
        const QString raw = QDir(dir).filePath(QStringLiteral("raw%1.wav").arg(n));
        const QString pcm = QDir(dir).filePath(QStringLiteral("phrase%1.wav").arg(n++));
        QString error;
        if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, QString::fromLatin1(text)}, &error) ||
            !run(QStringLiteral("sox"), {raw, QStringLiteral("-r"), QStringLiteral("8000"), QStringLiteral("-b"),
                                         QStringLiteral("8"), QStringLiteral("-c"), QStringLiteral("1"),
                                         QStringLiteral("-e"), QStringLiteral("unsigned-integer"), pcm},
                 &error)) {
            std::printf("espeak-ng or sox failed: %s\n", qPrintable(error));
            return false;
        }
        spoken.append(pcmOf(pcm));
    }
    QByteArray all;
    const qsizetype total = qsizetype(seconds) * 8000;
    all.reserve(total);
    unsigned seed = 1;
    for (int i = 0; all.size() < total; ++i) {
        all += spoken[i % spoken.size()];
        seed = seed * 1103515245u + 12345u;
        all += QByteArray(8000 * (1 + int((seed >> 16) % 9)), char(0x80));
    }
    all.truncate(total);
    return writeWav(path, all);
}

struct Timing {
    double wall = 1e30;
    double cpu = 1e30;
};

// The best of `repeats` runs.
Timing measure(const QString &program, const QStringList &args, int repeats, QString *error) {
    Timing best;
    for (int i = 0; i < repeats; ++i) {
        const double cpu0 = childCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        if (!run(program, args, error))
            return {};
        best.wall = std::min(best.wall, double(wall.nsecsElapsed()) / 1e9);
        best.cpu = std::min(best.cpu, childCpuSeconds() - cpu0);
    }
    return best;
}

}  // namespace

int main(int argc, char **argv) {
    const int minutes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    const int repeats = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    const QString program = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(SENTREL_PROGRAM);
    const QString other = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QString();
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("hour.wav"));
    if (!makeSpeech(dir.path(), source, minutes * 60))
        return 1;
    std::printf("program: %s\n", qPrintable(program));
    std::printf("source: %d min of 8 kHz 8-bit mono speech and silence, %lld bytes; best of %d runs\n", minutes,
                QFileInfo(source).size(), repeats);
    if (!other.isEmpty())
        std::printf("other: %s\n", qPrintable(other));
    std::printf("%-16s %10s %10s %10s %10s %10s %10s %12s %12s%s\n", "codec", "Sentrel s", "ffmpeg s",
                "wall ratio", "Sentrel cpu", "ffmpeg cpu", "cpu ratio", "Sentrel B", "ffmpeg B",
                other.isEmpty() ? "" : "  other cpu  cpu ratio");

    struct Codec {
        const char *label;
        const char *format;      // --format of Sentrel
        QStringList ffmpegArgs;  // the same format for ffmpeg
    };
    const Codec codecs[] = {
        {"A-Law", "alaw,8000,mono", {"-c:a", "pcm_alaw"}},
        {"IMA ADPCM", "ima,8000,mono", {"-c:a", "adpcm_ima_wav", "-block_size", "256"}},
        {"MS ADPCM", "msadpcm,8000,mono", {"-c:a", "adpcm_ms", "-block_size", "256"}},
        {"GSM 6.10", "gsm,8000,mono", {"-c:a", "libgsm_ms"}},
        {"MP3 16 kbit/s", "mp3,8000,mono,16kbps", {"-c:a", "libmp3lame", "-b:a", "16k"}},
    };
    for (const Codec &c : codecs) {
        const QString ours = dir.filePath(QStringLiteral("sentrel.wav"));
        const QString theirs = dir.filePath(QStringLiteral("ffmpeg.wav"));
        const QStringList sentrelArgs{QStringLiteral("--convert"), source, ours, QStringLiteral("--format"),
                                      QString::fromLatin1(c.format)};
        const QStringList ffmpegArgs =
            QStringList{QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                        QStringLiteral("-y"),       QStringLiteral("-i"), source}
            + c.ffmpegArgs + QStringList{theirs};
        // The programs take turns within each repeat, so that a change of load on the machine
        // falls on all of them.
        Timing s, o, f;
        QString error;
        bool failed = false;
        for (int i = 0; i < repeats && !failed; ++i) {
            const auto keep = [&](Timing &best, const QString &prog, const QStringList &args,
                                  const char *who) {
                const Timing t = measure(prog, args, 1, &error);
                if (t.wall > 1e29) {
                    std::printf("%-16s %s failed: %s\n", c.label, who, qPrintable(error));
                    failed = true;
                    return;
                }
                best.wall = std::min(best.wall, t.wall);
                best.cpu = std::min(best.cpu, t.cpu);
            };
            keep(s, program, sentrelArgs, "Sentrel");
            if (!other.isEmpty() && !failed)
                keep(o, other, sentrelArgs, "other");
            if (!failed)
                keep(f, QStringLiteral("ffmpeg"), ffmpegArgs, "ffmpeg");
        }
        if (failed)
            continue;
        std::printf("%-16s %10.3f %10.3f %10.2f %10.3f %10.3f %10.2f %12lld %12lld", c.label, s.wall, f.wall,
                    s.wall / f.wall, s.cpu, f.cpu, s.cpu / f.cpu, QFileInfo(ours).size(),
                    QFileInfo(theirs).size());
        if (!other.isEmpty())
            std::printf(" %10.3f %10.2f", o.cpu, o.cpu / f.cpu);
        std::printf("\n");
        std::fflush(stdout);
    }
    return 0;
}
