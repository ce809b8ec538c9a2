// SPDX-License-Identifier: GPL-3.0-or-later
// What playback costs: the CPU the player spends per second of sound for each recordable
// format and for plain PCM (reading, decoding, handing to the output, announcing buffers),
// and the time of a jump while playing (a new position and the first buffer from it).
// Prints figures; the output is a device that takes the sound as fast as it is given.
#include "formats/CodecManager.h"
#include "formats/CodecStreams.h"
#include "platform/PlaybackDevice.h"
#include "playback/WavePlayer.h"
#include "recording/Wave.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

class PullDevice final : public PlaybackDevice {
public:
    void open(const PcmFormat &f) override { format = f; m_open = true; }
    void start(Source s) override { source = std::move(s); }
    void suspend() override {}
    void resume() override {}
    void stop() override { source = {}; }
    void close() override { stop(); m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 playedUs() const override { return heard; }
    // Pulls everything; returns the bytes.
    qint64 pullAll() {
        qint64 total = 0;
        char buf[16384];
        for (;;) {
            const qint64 n = source ? source(buf, sizeof buf) : 0;
            if (n <= 0)
                break;
            total += n;
        }
        return total;
    }
    qint64 pull(qint64 max) {
        char buf[4096];
        return source ? source(buf, std::min<qint64>(max, sizeof buf)) : 0;
    }
    void drained() { if (m_drained) m_drained(); }
    PcmFormat format;
    Source source;
    qint64 heard = 0;

private:
    bool m_open = false;
};

QByteArray speechLike(int rate, int channels, int seconds) {
    QByteArray out;
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < rate * seconds; ++i) {
        const double t = double(i) / rate;
        const double v = (0.25 + 0.2 * std::sin(2 * pi * 4 * t)) * std::sin(2 * pi * (300 + 900 * std::fmod(t, 1.0)) * t);
        const auto s = qint16(std::lround(32767 * v));
        for (int c = 0; c < channels; ++c)
            out.append(reinterpret_cast<const char *>(&s), 2);
    }
    return out;
}

double cpuMs(std::clock_t from) { return double(std::clock() - from) * 1000.0 / CLOCKS_PER_SEC; }

void measure(const QString &dir, const QString &name, const WaveFormat &f) {
    constexpr int kSeconds = 60;
    const QByteArray pcm = speechLike(int(f.samplesPerSec), f.channels, kSeconds);
    QByteArray audio;
    if (f.isPcm() && f.bitsPerSample == 16) {
        audio = pcm;
    } else {
        FormatEncoder enc(f, 16);
        audio = enc.encode(pcm);
        audio += enc.flush();
    }
    const QString path = dir + "/bench.wav";
    {
        TMMWave wave;
        wave.create(path, f);
        wave.write(audio);
        wave.close();
    }
    PullDevice device;
    TMMWavePlayer player(device);
    qint64 buffers = 0;
    player.OnData = [&](const QByteArray &, const PcmFormat &) { ++buffers; };
    player.SetFileName(path);

    std::clock_t c = std::clock();
    player.Play();
    const qint64 bytes = device.pullAll();
    device.heard = std::numeric_limits<qint64>::max() / 2;
    device.drained();
    const double playMs = cpuMs(c);

    // Jumps while playing: a new position, then the first buffer from it.
    player.Play();
    constexpr int kJumps = 200;
    c = std::clock();
    for (int i = 0; i < kJumps; ++i) {
        player.SetPosition((i * 7919LL) % (kSeconds * 1000));
        device.pull(4096);
    }
    const double jumpMs = cpuMs(c) / kJumps;
    player.Stop();
    std::printf("%-34s %8.1f ms CPU per minute of sound = %6.3f %% of a core while playing; "
                "%.0f kB out, %lld buffers; jump %.3f ms\n",
                qPrintable(name), playMs, playMs / (kSeconds * 1000.0) * 100, bytes / 1024.0,
                static_cast<long long>(buffers), jumpMs);
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const CodecManager codecs;
    for (const FormatTagGroup &g : codecs.formatGroups()) {
        for (const WaveFormat &f : g.formats) {
            if (f.samplesPerSec != 8000 || f.channels != 1)
                continue;
            measure(dir.path(), g.tag.name + QStringLiteral(" 8 kHz mono"), f);
            break;
        }
    }
    measure(dir.path(), QStringLiteral("PCM 44.1 kHz 16 bit stereo"), WaveFormat::pcm(44100, 16, 2));
    return 0;
}
