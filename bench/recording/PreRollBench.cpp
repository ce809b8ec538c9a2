// SPDX-License-Identifier: GPL-3.0-or-later
// Prints what pre-roll costs the audio input per captured buffer, and the sound it holds:
// buffers handed on to an output that leaves them all out (the gate closed, so everything
// is kept and cut), with pre-roll off, at its default length and at its longest, in the
// default format and in 16-bit stereo at 44.1 kHz. Asserts nothing.
#include "recording/WaveIn.h"

#include <QElapsedTimer>
#include <cstdio>

namespace {

class BenchCapture final : public CaptureDevice {
public:
    void open(const PcmFormat &) override {}
    void start() override { running = true; }
    void stop() override { running = false; }
    void close() override {}
    bool isOpen() const override { return true; }
    void feed(const QByteArray &bytes) {
        if (running && m_data)
            m_data(bytes);
    }
    bool running = false;
};

void bench(const char *label, const WaveFormat &format, qint64 preRollMs) {
    BenchCapture device;
    TMMWaveIn in(device);
    in.SetWaveFormat(format);
    in.SetPreRollMs(preRollMs);
    qint64 handedOn = 0;
    in.Output = [&](const QByteArray &b) { handedOn += b.size(); };
    in.OutputWriting = [] { return false; };
    in.Start();
    const QByteArray chunk(in.BufferSize(), '\x80');
    const int buffers = 200000;
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < buffers; ++i)
        device.feed(chunk);
    const double ns = double(t.nsecsElapsed()) / buffers;
    std::printf("%-34s pre-roll %5lld ms: %7.0f ns per buffer, %8lld bytes kept (%.0f ms of sound)\n", label,
                static_cast<long long>(preRollMs), ns, static_cast<long long>(in.PreRollBytes()),
                double(in.PreRollBytes()) * 1000.0 / format.avgBytesPerSec);
    in.Close();
}

}  // namespace

int main() {
    const WaveFormat pcm8 = WaveFormat::pcm(8000, 8, 1);
    const WaveFormat cd = WaveFormat::pcm(44100, 16, 2);
    for (qint64 ms : {0, 500, 10000})
        bench("PCM 8 kHz 8-bit mono", pcm8, ms);
    for (qint64 ms : {0, 500, 10000})
        bench("PCM 44.1 kHz 16-bit stereo", cd, ms);
    return 0;
}
