// SPDX-License-Identifier: GPL-3.0-or-later
// One hour of scanner-like traffic (espeak-ng phrases between silences of varying length, a
// little noise throughout; 8 kHz 8-bit mono) gated by sentrel-vox and by
// `sox IN OUT silence 1 0.1 1% -1 0.5 1%`, each run as its own process, with the time to
// just read the file as the floor. Prints figures (the median of three runs); asserts nothing.
#include "formats/SoundFileReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <sys/resource.h>
#include <vector>

namespace {

constexpr int kRate = 8000;
constexpr int kSeconds = 3600;

const char *const kPhrases[] = {
    "Unit twelve, respond to the corner of Fifth and Main.",
    "Copy that, en route, estimated arrival four minutes.",
    "Dispatch, we have a vehicle stopped on the northbound shoulder.",
    "Negative, hold your position until the second unit arrives.",
    "Ten four.",
    "Tower, November three four five, ready for departure runway two seven.",
    "Engine six is clear of the scene and returning to quarters.",
    "Say again, you are breaking up.",
};

void put32(QByteArray &b, quint32 v) {
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}
void put16(QByteArray &b, quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

bool writeWav8(const QString &path, const QByteArray &pcm) {
    QByteArray h("RIFF");
    put32(h, quint32(36 + pcm.size()));
    h.append("WAVEfmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, 1);
    put32(h, kRate);
    put32(h, kRate);
    put16(h, 1);
    put16(h, 8);
    h.append("data");
    put32(h, quint32(pcm.size()));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(h) == h.size() && f.write(pcm) == pcm.size();
}

// The phrases, spoken by espeak-ng and read back at 8 kHz 8-bit mono.
std::vector<QByteArray> phrases(const QString &dir) {
    std::vector<QByteArray> out;
    int n = 0;
    for (const char *text : kPhrases) {
        const QString wav = dir + QStringLiteral("/phrase%1.wav").arg(n++);
        QProcess p;
        p.start(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), wav, QString::fromUtf8(text)});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            continue;
        SoundFileReader reader(wav, PcmFormat{kRate, 8, 1});
        QByteArray pcm;
        for (QByteArray piece = reader.read(); !piece.isEmpty(); piece = reader.read())
            pcm += piece;
        out.push_back(pcm);
    }
    return out;
}

// An hour: one to three phrases back to back (a transmission), then 1 to 40 seconds of
// quiet; a little noise over everything.
QByteArray hourOfTraffic(const std::vector<QByteArray> &spoken, int *transmissions) {
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> noise(-2, 2);
    std::uniform_int_distribution<int> pick(0, int(spoken.size()) - 1);
    std::uniform_int_distribution<int> count(1, 3);
    std::uniform_int_distribution<int> pauseMs(1000, 40000);
    const qsizetype total = qsizetype(kRate) * kSeconds;
    QByteArray pcm;
    pcm.reserve(total);
    *transmissions = 0;
    while (pcm.size() < total) {
        for (int i = count(rng); i > 0; --i)
            pcm += spoken[size_t(pick(rng))];
        ++*transmissions;
        pcm.append(QByteArray(qsizetype(pauseMs(rng)) * kRate / 1000, char(128)));
    }
    pcm.truncate(total);
    auto *p = reinterpret_cast<uchar *>(pcm.data());
    for (qsizetype i = 0; i < pcm.size(); ++i)
        p[i] = uchar(std::clamp(int(p[i]) + noise(rng), 0, 255));
    return pcm;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Timing {
    double wallMs = -1;
    double cpuMs = -1;  // user and system time of the process
};

double childCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// A program run to its end; -1 when it failed.
Timing runProgram(const QString &program, const QStringList &args) {
    QProcess p;
    QElapsedTimer t;
    const double cpuBefore = childCpuMs();
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return {};
    }
    return {double(t.nsecsElapsed()) / 1e6, childCpuMs() - cpuBefore};
}

double audioSeconds(const QString &wav) {
    QProcess p;
    p.start(QStringLiteral("soxi"), {QStringLiteral("-D"), wav});
    p.waitForFinished(30000);
    return p.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const std::vector<QByteArray> spoken = phrases(dir.path());
    if (spoken.empty()) {
        std::printf("espeak-ng is missing: nothing measured\n");
        return 0;
    }
    int transmissions = 0;
    const QString in = dir.filePath(QStringLiteral("hour.wav"));
    if (!writeWav8(in, hourOfTraffic(spoken, &transmissions))) {
        std::printf("could not write the input\n");
        return 1;
    }
    const QString voxOut = dir.filePath(QStringLiteral("vox.wav"));
    const QString soxOut = dir.filePath(QStringLiteral("sox.wav"));

    std::vector<double> raw, decoded, voxWall, voxCpu, soxWall, soxCpu, startWall, startCpu;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        {
            QFile f(in);
            if (f.open(QIODevice::ReadOnly))
                while (!f.read(1 << 16).isEmpty()) {
                }
        }
        raw.push_back(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        {
            SoundFileReader reader(in, PcmFormat{kRate, 8, 1});
            while (!reader.read().isEmpty()) {
            }
        }
        decoded.push_back(double(t.nsecsElapsed()) / 1e6);
        const Timing start = runProgram(QStringLiteral(SENTREL_VOX), {QStringLiteral("--version")});
        startWall.push_back(start.wallMs);
        startCpu.push_back(start.cpuMs);
        const Timing vox = runProgram(QStringLiteral(SENTREL_VOX), {in, voxOut, QStringLiteral("--force")});
        voxWall.push_back(vox.wallMs);
        voxCpu.push_back(vox.cpuMs);
        const Timing sox =
            runProgram(QStringLiteral("sox"), {in, soxOut, QStringLiteral("silence"), QStringLiteral("1"),
                                               QStringLiteral("0.1"), QStringLiteral("1%"), QStringLiteral("-1"),
                                               QStringLiteral("0.5"), QStringLiteral("1%")});
        soxWall.push_back(sox.wallMs);
        soxCpu.push_back(sox.cpuMs);
    }

    std::printf("input: one hour, 8 kHz 8-bit mono, %d transmissions of espeak-ng phrases with noise\n",
                transmissions);
    std::printf("%-46s %10s %10s %10s\n", "(median of 3 runs)", "wall ms", "cpu ms", "output s");
    std::printf("%-46s %10.1f %10s %10s\n", "floor: read the file", median(raw), "-", "-");
    std::printf("%-46s %10.1f %10s %10s\n", "floor: read it through the decoder", median(decoded), "-", "-");
    std::printf("%-46s %10.1f %10.1f %10s\n", "sentrel-vox --version (loading Qt and FFmpeg)", median(startWall),
                median(startCpu), "-");
    std::printf("%-46s %10.1f %10.1f %10.1f\n", "sentrel-vox (trigger 10, WAV and log)", median(voxWall),
                median(voxCpu), audioSeconds(voxOut));
    std::printf("%-46s %10.1f %10.1f %10.1f\n", "sox silence 1 0.1 1% -1 0.5 1%", median(soxWall), median(soxCpu),
                audioSeconds(soxOut));
    if (median(voxWall) > 0 && median(voxCpu) > 0)
        std::printf("sox / sentrel-vox: %.2f times the wall time, %.2f times the cpu time\n",
                    median(soxWall) / median(voxWall), median(soxCpu) / median(voxCpu));
    return 0;
}
