// SPDX-License-Identifier: GPL-3.0-or-later
// One hour of scanner-like traffic (espeak-ng phrases between silences of varying length, a
// little noise throughout; 8 kHz 8-bit mono) gated by sentrel-vox and by
// `sox IN OUT silence 1 0.1 1% -1 0.5 1%`, each run as its own process, from a WAV file, the
// same audio as FLAC and (sentrel-vox only: sox here reads no MP3) as MP3; and the start-up
// of both (`--version`). Prints the processor time (user + system, from getrusage) of each
// run, the median of three, beside each other; the shared libraries each run loads (counted
// from the dynamic loader's own trace, LD_DEBUG=files); and, when valgrind is installed, the
// instructions of each run counted by callgrind (the same on a busy machine). Asserts
// nothing. The machine is shared: compare the processor times and instructions, not wall
// times.
//
//   bench_vox [program=the built sentrel-vox] [other program]
// With another program (another build's sentrel-vox) its runs are measured beside, in turn.
#include "formats/SoundFileReader.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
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

// The shared objects a run of the program loads, the program's own dependencies and those
// loaded on demand alike, from the dynamic loader's trace; -1 when it did not run.
int librariesLoaded(const QString &program, const QStringList &args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    const QString trace = QString::fromLocal8Bit(p.readAllStandardError());
    static const QRegularExpression file(QStringLiteral(R"(file=(\S+)\s+\[)"));
    QSet<QString> names;
    for (auto it = file.globalMatch(trace); it.hasNext();)
        names.insert(it.next().captured(1));
    return int(names.size());
}

// Instructions of one run counted by callgrind; -1 without valgrind.
double instructions(const QString &dir, const QString &program, const QStringList &args) {
    QProcess p;
    p.start(
        QStringLiteral("valgrind"),
        QStringList{QStringLiteral("--tool=callgrind"),
                    QStringLiteral("--callgrind-out-file=") + dir + QStringLiteral("/callgrind.out"), program}
            + args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        return -1;
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    static const QRegularExpression collected(QStringLiteral(R"(Collected\s*:\s*(\d+))"));
    const auto m = collected.match(err);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

bool convert(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Row {
    std::vector<double> cpu, wall;
    double outputSeconds = -1;
    int libraries = -1;
    double instructions = -1;
    void add(const Timing &t) {
        cpu.push_back(t.cpuMs);
        wall.push_back(t.wallMs);
    }
};

void printRow(const char *label, const Row &r) {
    if (r.cpu.empty())
        return;
    std::printf("%-44s %10.1f %10.1f %10s %6d %12s\n", label, median(r.cpu), median(r.wall),
                r.outputSeconds >= 0 ? qPrintable(QString::number(r.outputSeconds, 'f', 1)) : "-",
                r.libraries,
                r.instructions > 0 ? qPrintable(QString::number(r.instructions / 1e6, 'f', 1)) : "-");
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QString vox = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(SENTREL_VOX);
    const QString other = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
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
    const QString flac = dir.filePath(QStringLiteral("hour.flac"));
    const QString mp3 = dir.filePath(QStringLiteral("hour.mp3"));
    const bool haveFlac = convert(QStringLiteral("sox"), {in, flac});
    const bool haveMp3 =
        convert(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error"),
                 QStringLiteral("-i"), in, QStringLiteral("-c:a"), QStringLiteral("libmp3lame"),
                 QStringLiteral("-b:a"), QStringLiteral("32k"), mp3});
    const QString voxOut = dir.filePath(QStringLiteral("vox.wav"));
    const QString soxOut = dir.filePath(QStringLiteral("sox.wav"));
    const QStringList silence{QStringLiteral("silence"), QStringLiteral("1"),  QStringLiteral("0.1"),
                              QStringLiteral("1%"),      QStringLiteral("-1"), QStringLiteral("0.5"),
                              QStringLiteral("1%")};
    const QStringList version{QStringLiteral("--version")};

    struct Case {
        const char *label;
        QString program;
        QStringList args;
        QString output;
        bool present;
        Row row;
    };
    std::vector<Case> cases = {
        {"sentrel-vox --version", vox, version, {}, true, {}},
        {"sox --version", QStringLiteral("sox"), version, {}, true, {}},
        {"sentrel-vox WAV", vox, {in, voxOut, QStringLiteral("--force")}, voxOut, true, {}},
        {"sox WAV silence 1 0.1 1% -1 0.5 1%",
         QStringLiteral("sox"),
         QStringList{in, soxOut} + silence,
         soxOut,
         true,
         {}},
        {"sentrel-vox FLAC", vox, {flac, voxOut, QStringLiteral("--force")}, voxOut, haveFlac, {}},
        {"sox FLAC silence 1 0.1 1% -1 0.5 1%",
         QStringLiteral("sox"),
         QStringList{flac, soxOut} + silence,
         soxOut,
         haveFlac,
         {}},
        {"sentrel-vox MP3 (32 kbit/s)", vox, {mp3, voxOut, QStringLiteral("--force")}, voxOut, haveMp3, {}},
        {"other: --version", other, version, {}, !other.isEmpty(), {}},
        {"other: WAV", other, {in, voxOut, QStringLiteral("--force")}, voxOut, !other.isEmpty(), {}},
        {"other: FLAC",
         other,
         {flac, voxOut, QStringLiteral("--force")},
         voxOut,
         haveFlac && !other.isEmpty(),
         {}},
        {"other: MP3 (32 kbit/s)",
         other,
         {mp3, voxOut, QStringLiteral("--force")},
         voxOut,
         haveMp3 && !other.isEmpty(),
         {}},
    };

    std::vector<double> raw, decoded;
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
        // Start-up is short: more runs of it.
        for (Case &c : cases) {
            if (!c.present)
                continue;
            for (int i = c.output.isEmpty() ? 5 : 1; i > 0; --i)
                c.row.add(runProgram(c.program, c.args));
            if (!c.output.isEmpty())
                c.row.outputSeconds = audioSeconds(c.output);
        }
    }
    for (Case &c : cases)
        if (c.present) {
            c.row.libraries = librariesLoaded(c.program, c.args);
            c.row.instructions = instructions(dir.path(), c.program, c.args);
        }

    std::printf("program: %s\n", qPrintable(vox));
    if (!other.isEmpty())
        std::printf("other: %s\n", qPrintable(other));
    std::printf("input: one hour, 8 kHz 8-bit mono, %d transmissions of espeak-ng phrases with noise\n",
                transmissions);
    std::printf("%-44s %10s %10s %10s %6s %12s\n", "(median of 3 runs; 15 of --version)", "cpu ms", "wall ms",
                "output s", "libs", "instr M");
    std::printf("%-44s %10s %10.1f %10s %6s %12s\n", "floor: read the WAV file", "-", median(raw), "-", "-",
                "-");
    std::printf("%-44s %10s %10.1f %10s %6s %12s\n", "floor: read it through the decoder", "-",
                median(decoded), "-", "-", "-");
    for (const Case &c : cases)
        printRow(c.label, c.row);
    std::printf(
        "(instr M \"-\": callgrind could not run it, e.g. an instruction it does not know in a library)\n");
    const auto ratio = [&](size_t a, size_t b) {
        if (!cases[a].row.cpu.empty() && !cases[b].row.cpu.empty() && median(cases[b].row.cpu) > 0)
            std::printf("cpu %s / %s: %.2f\n", cases[a].label, cases[b].label,
                        median(cases[a].row.cpu) / median(cases[b].row.cpu));
    };
    ratio(0, 1);
    ratio(2, 3);
    ratio(4, 5);
    for (size_t i = 0; i < 4; ++i)
        ratio(7 + i, i == 0 ? 0 : 2 * i);
    return 0;
}
