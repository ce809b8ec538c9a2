// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of the audio input's slicing: captured chunks in, whole 2004-byte buffers out, at the
// smallest and the largest format. Prints figures; asserts nothing.
#include "platform/CaptureDevice.h"
#include "recording/WaveIn.h"

#include <benchmark/benchmark.h>

namespace {

class ScriptedCapture final : public CaptureDevice {
public:
    void open(const PcmFormat &) override {}
    void start() override {}
    void stop() override {}
    void close() override {}
    bool isOpen() const override { return true; }
    void feed(const QByteArray &b) { m_data(b); }
};

// Args: bytes per second of the format, chunk milliseconds (how often the device hands on).
void BM_WaveInSlicing(benchmark::State &state) {
    const int bytesPerSecond = static_cast<int>(state.range(0));
    const int chunkMs = static_cast<int>(state.range(1));
    ScriptedCapture device;
    TMMWaveIn in(device);
    qint64 buffers = 0;
    qint64 checksum = 0;
    in.OnBufferReady = [&](const QByteArray &b) {
        ++buffers;
        checksum += static_cast<unsigned char>(b.at(0));
    };
    in.Start();
    const QByteArray chunk(bytesPerSecond * chunkMs / 1000, '\x80');
    qint64 bytes = 0;
    for (auto _ : state) {
        device.feed(chunk);
        bytes += chunk.size();
    }
    benchmark::DoNotOptimize(checksum);
    state.SetBytesProcessed(bytes);
    state.counters["buffers"] = static_cast<double>(buffers);
    // Seconds of sound sliced per second of processor time.
    state.counters["audio_s_per_cpu_s"] =
        benchmark::Counter(static_cast<double>(bytes) / bytesPerSecond, benchmark::Counter::kIsRate);
    in.Close();
}

BENCHMARK(BM_WaveInSlicing)
    ->Args({8000, 20})      // default format, 20 ms chunks
    ->Args({8000, 250})
    ->Args({400000, 20})    // 100 kHz, 16 bits, stereo
    ->Args({400000, 100});

}  // namespace
