// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioRig.h"

#include <QFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace audiorig {

namespace {

// Makes test tones as PCM bytes, reads and writes WAV files, measures levels in recordings, and
// plays and records through a PulseAudio server. Generated sound is built sample by sample into a
// byte array; for measuring, bytes are first turned into numbers from -1 to 1, which the level
// functions take. Most outside programs run to their end under a time limit, while speakAsync and
// Listener leave one running so that a test can act meanwhile. Playing goes to the microphone sink
// and recording comes from the output monitor.
constexpr double kPi = 3.14159265358979323846;

// Appends one frame, with the same value in each channel. Clamping first makes a value that is too
// loud clip instead of wrapping round. At 16 bits 0.5 becomes 16384, stored low byte first as 00
// 40; any other depth is written as unsigned 8-bit around 128, from 1 to 255.
void appendSample(QByteArray &out, const Pcm &f, double v) {
    v = std::clamp(v, -1.0, 1.0);
    for (int c = 0; c < f.channels; ++c) {
        if (f.bits == 16) {
            const auto s = static_cast<qint16>(std::lround(v * 32767.0));
            out.append(static_cast<char>(s & 0xff));
            out.append(static_cast<char>((s >> 8) & 0xff));
        } else {
            out.append(static_cast<char>(std::lround(128.0 + v * 127.0)));
        }
    }
}

// The phase follows from the absolute sample number, so a call that continues where the last one
// ended joins it without a jump.
void appendTone(QByteArray &out, const Pcm &f, double freqHz, long firstSample, long count, double amplitude) {
    for (long i = 0; i < count; ++i)
        appendSample(out, f, amplitude * std::sin(2 * kPi * freqHz * double(firstSample + i) / f.sampleRate));
}

// Rounds down to whole samples: 10 ms at 11025 Hz is 110.25 and gives 110.
long samplesIn(const Pcm &f, int ms) {
    return long(f.sampleRate) * ms / 1000;
}

void put16(QByteArray &b, quint16 v) {
    char d[2];
    qToLittleEndian(v, d);
    b.append(d, 2);
}
void put32(QByteArray &b, quint32 v) {
    char d[4];
    qToLittleEndian(v, d);
    b.append(d, 4);
}

// True only if the program starts, ends within timeoutMs and exits normally with code 0. Starting
// may take up to 5 seconds more. Its error output goes to the test's own, and its standard output
// is dropped.
bool run(const QString &program, const QStringList &args, int timeoutMs) {
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(5000))
        return false;
    if (!p.waitForFinished(timeoutMs)) {
        // Waiting after the kill lets the process be reaped before the QProcess goes out of scope.
        p.kill();
        p.waitForFinished(2000);
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

QByteArray tone(const Pcm &f, double freqHz, int ms, double amplitude) {
    QByteArray out;
    appendTone(out, f, freqHz, 0, samplesIn(f, ms), amplitude);
    return out;
}

QByteArray silence(const Pcm &f, int ms) {
    QByteArray out;
    // Amplitude 0 goes through the normal sample path because silence is not zero bytes in every
    // format: at 8 bits it is 128.
    appendTone(out, f, 0, 0, samplesIn(f, ms), 0.0);
    return out;
}

QByteArray steps(const Pcm &f, double freqHz, const std::vector<double> &levels, int stepMs) {
    QByteArray out;
    // Running position in samples, so the wave carries on across the steps and just its loudness
    // changes.
    long at = 0;
    for (double level : levels) {
        appendTone(out, f, freqHz, at, samplesIn(f, stepMs), level);
        at += samplesIn(f, stepMs);
    }
    return out;
}

bool writeWav(const QString &path, const Pcm &f, const QByteArray &pcm) {
    QByteArray h;
    h.append("RIFF");
    // The size leaves out the first 8 bytes of the file: 4 for "WAVE", 24 for the fmt chunk with
    // its header and 8 for the data header make 36.
    put32(h, quint32(36 + pcm.size()));
    h.append("WAVEfmt ");
    // Length of the fmt body, followed by format tag 1, plain PCM.
    put32(h, 16);
    put16(h, 1);
    put16(h, quint16(f.channels));
    put32(h, quint32(f.sampleRate));
    put32(h, quint32(f.bytesPerSecond()));
    put16(h, quint16(f.bytesPerFrame()));
    put16(h, quint16(f.bits));
    h.append("data");
    put32(h, quint32(pcm.size()));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(h) == h.size() && file.write(pcm) == pcm.size();
}

// Walks the chunks and takes the first data chunk that follows a fmt chunk, skipping others. *f
// may already be filled in when this returns false, so use the results only after true.
bool readWav(const QString &path, Pcm *f, QByteArray *pcm) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = file.readAll();
    if (all.size() < 12 || !all.startsWith("RIFF") || all.mid(8, 4) != "WAVE")
        return false;
    bool haveFmt = false;
    qsizetype at = 12;
    while (at + 8 <= all.size()) {
        const QByteArray id = all.mid(at, 4);
        // Held in 64 bits so that 0xffffffff stays a large positive size and adding it to an
        // offset does not overflow.
        qint64 size = qFromLittleEndian<quint32>(all.constData() + at + 4);
        const qsizetype body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= all.size()) {
            const char *p = all.constData() + body;
            if (qFromLittleEndian<quint16>(p) != 1)
                return false;
            f->channels = qFromLittleEndian<quint16>(p + 2);
            f->sampleRate = int(qFromLittleEndian<quint32>(p + 4));
            f->bits = qFromLittleEndian<quint16>(p + 14);
            haveFmt = true;
        } else if (id == "data" && haveFmt) {
            // A recorder killed before it finished leaves a size too large (or 0xffffffff).
            if (size == 0 || body + size > all.size())
                size = all.size() - body;
            *pcm = all.mid(body, size);
            return f->bits == 8 || f->bits == 16;
        }
        // RIFF chunks start at even offsets, so an odd size is followed by a pad byte: a body of 5
        // moves on by 6.
        at = body + size + (size & 1);
    }
    return false;
}

bool speechWav(const QString &path, const QString &text, const Pcm &f) {
    const QString raw = path + QStringLiteral(".espeak.wav");
    if (!run(QStringLiteral("espeak-ng"), {QStringLiteral("-w"), raw, text}, 30000))
        return false;
    // espeak-ng chooses its own sample rate, so sox converts its file to the wanted format. WAV
    // holds 8-bit samples unsigned and 16-bit ones signed.
    const bool ok = run(QStringLiteral("sox"),
                        {raw, QStringLiteral("-r"), QString::number(f.sampleRate), QStringLiteral("-b"),
                         QString::number(f.bits), QStringLiteral("-c"), QString::number(f.channels),
                         QStringLiteral("-e"), f.bits == 8 ? QStringLiteral("unsigned-integer")
                                                           : QStringLiteral("signed-integer"),
                         path},
                        30000);
    QFile::remove(raw);
    return ok;
}

// Takes the first channel of each frame and drops an incomplete frame at the end. Dividing by
// 32768 maps the lowest 16-bit value to exactly -1, but a generated full-scale peak of 32767 comes
// back slightly below 1.
std::vector<double> samples(const Pcm &f, const QByteArray &pcm) {
    std::vector<double> x;
    const int frame = f.bytesPerFrame();
    if (frame <= 0)
        return x;
    x.reserve(size_t(pcm.size() / frame));
    const auto *p = reinterpret_cast<const unsigned char *>(pcm.constData());
    for (qsizetype i = 0; i + frame <= pcm.size(); i += frame) {
        if (f.bits == 16)
            x.push_back(qint16(quint16(p[i] | (p[i + 1] << 8))) / 32768.0);
        else
            x.push_back((int(p[i]) - 128) / 128.0);
    }
    return x;
}

// A sine of amplitude 0.5 gives about 0.354, its amplitude divided by the square root of 2. No
// samples give 0.
double rms(const std::vector<double> &x) {
    if (x.empty())
        return 0;
    double sum = 0;
    for (double v : x)
        sum += v * v;
    return std::sqrt(sum / double(x.size()));
}

// Goertzel filter: measures a single frequency without a full transform. The result is scaled to
// amplitude, so a sine of 0.5 at freqHz gives about 0.5 over whole periods, while other
// frequencies mostly cancel out.
double toneLevel(const std::vector<double> &x, int sampleRate, double freqHz) {
    if (x.empty())
        return 0;
    const double w = 2 * kPi * freqHz / sampleRate;
    const double coeff = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (double v : x) {
        const double s0 = v + coeff * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
    // Rounding can leave the power slightly below zero, and its square root would then be NaN.
    return 2 * std::sqrt(std::max(power, 0.0)) / double(x.size());
}

// Gives a sample index, not a time; divide by the sample rate for seconds. -1 means that no sample
// exceeds the threshold, and one equal to it does not count.
long firstAbove(const std::vector<double> &x, double threshold) {
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return long(i);
    return -1;
}

// Looks just at the environment and does not contact the server. A variable set to an empty text
// counts as missing.
bool rigAvailable() {
    return !qEnvironmentVariableIsEmpty("SENTREL_AUDIO_RIG") && !qEnvironmentVariableIsEmpty("PULSE_SERVER");
}

// Blocks until paplay ends, so timeoutMs has to cover the length of the clip.
bool speak(const QString &wavPath, int timeoutMs) {
    return run(QStringLiteral("paplay"),
               {QStringLiteral("--latency-msec=100"), QStringLiteral("-d"), QString::fromLatin1(kMicrophoneSink),
                wavPath},
               timeoutMs);
}

// The caller owns the process and must keep the pointer until playback is over, since destroying a
// running QProcess kills it. Null means that paplay did not start.
std::unique_ptr<QProcess> speakAsync(const QString &wavPath) {
    auto p = std::make_unique<QProcess>();
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->start(QStringLiteral("paplay"), {QStringLiteral("--latency-msec=100"), QStringLiteral("-d"),
                                        QString::fromLatin1(kMicrophoneSink), wavPath});
    if (!p->waitForStarted(5000))
        return nullptr;
    return p;
}

Listener::~Listener() {
    stop();
}

// Ends an earlier recording first, so one Listener can be used again. True means that the parecord
// process has started, not that sound is already arriving.
bool Listener::start(const QString &wavPath, const Pcm &f) {
    stop();
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("parecord"),
                     {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"), QString::fromLatin1(kOutputMonitor),
                      QStringLiteral("--file-format=wav"), QStringLiteral("--rate=%1").arg(f.sampleRate),
                      QStringLiteral("--channels=%1").arg(f.channels),
                      QStringLiteral("--format=%1").arg(f.bits == 16 ? QStringLiteral("s16le") : QStringLiteral("u8")),
                      wavPath});
    if (!m_process->waitForStarted(5000)) {
        m_process.reset();
        return false;
    }
    return true;
}

// Does nothing when no recording is running, so the destructor may call it after an explicit stop.
// The file is ready to read once this returns; if parecord had to be killed, its header sizes may
// be unfinished, which readWav allows for.
void Listener::stop() {
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();  // parecord finishes the file on SIGTERM
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
    m_process.reset();
}

bool listen(const QString &wavPath, const Pcm &f, int ms) {
    Listener l;
    if (!l.start(wavPath, f))
        return false;
    // Counted from the start of the process, so the recording can be a little shorter than ms.
    QThread::msleep(static_cast<unsigned long>(ms));
    // Stopped here rather than by the destructor, so the file is finished before its existence is
    // checked.
    l.stop();
    return QFile::exists(wavPath);
}

namespace {

// Needs SENTREL_SOURCE_DIR to find the script, and hands it the value of SENTREL_AUDIO_RIG as its
// second argument.
bool rigScript(const char *command) {
    const QString script = qEnvironmentVariable("SENTREL_SOURCE_DIR") + QStringLiteral("/tests/rig/pulse-rig.sh");
    return run(QStringLiteral("bash"), {script, QString::fromLatin1(command), qEnvironmentVariable("SENTREL_AUDIO_RIG")},
               30000);
}

}  // namespace

bool stopServer() {
    return rigScript("stop");
}

bool startServer() {
    return rigScript("start");
}

// Given a module name instead of an index, pactl unloads all modules of that name. The sinks are
// left alone if removing the inputs fails.
bool removeEveryInput() {
    // Inputs first, then the sinks whose monitors would take the recording over.
    return run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}, 10000)
           && run(QStringLiteral("pactl"), {QStringLiteral("unload-module"), QStringLiteral("module-null-sink")}, 10000);
}

}  // namespace audiorig
