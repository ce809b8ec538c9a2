// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time of recording in each format at 8 kHz mono: capture buffers go through the audio
// input's encoding stage into the file writer (gate open), and every buffer is decoded back
// for the displays, as in the window. Prints figures; asserts nothing.
#include "formats/CodecManager.h"
#include "formats/InputEncoder.h"
#include "platform/CaptureDevice.h"
#include "platform/DiskSpace.h"
#include "recording/WaveFile.h"
#include "recording/WaveIn.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

// Stands in for the sound hardware. open() keeps the format it is asked for, so that main() can
// make sound to match, and deliver() calls the inherited m_data callback directly, so the work
// done in that callback falls on the calling thread and inside the timed span.
class FedDevice final : public CaptureDevice {
public:
    void open(const PcmFormat &f) override { format = f; }
    void start() override {}
    void stop() override {}
    void close() override {}
    bool isOpen() const override { return true; }
    void deliver(const QByteArray &b) { m_data(b); }
    PcmFormat format;
};

// Reports a fixed 1 TiB free of 2 TiB, so the figures do not depend on how full the machine's disk
// is.
class PlentyOfSpace final : public DiskSpace {
public:
    qint64 freeBytes(const QString &) const override { return qint64(1) << 40; }
    qint64 totalBytes(const QString &) const override { return qint64(1) << 41; }
};

// Speech-like 16-bit sound: a gliding tone in syllable bursts.
QByteArray speech(int rate, int channels, double seconds) {
    QByteArray out;
    const int frames = int(rate * seconds);
    out.reserve(qsizetype(frames) * channels * 2);
    double phase = 0;
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        phase += 2 * M_PI * (300 + 900 * (0.5 - 0.5 * std::cos(2 * M_PI * t / 7))) / rate;
        // The envelope moves between 0.05 and 0.45 of full scale, so the sound swells and fades
        // four times a second without clipping or falling silent.
        const auto v = int16_t(32767 * (0.25 + 0.2 * std::sin(2 * M_PI * 4 * t)) * std::sin(phase));
        // The same sample goes to every channel, which gives interleaved frames.
        for (int c = 0; c < channels; ++c)
            out.append(reinterpret_cast<const char *>(&v), 2);
    }
    return out;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const CodecManager codecs;
    QTemporaryDir dir;
    PlentyOfSpace disk;
    const double seconds = 120;
    std::printf("Recording %.0f s of sound at 8 kHz mono in each format (encode, write, decode for "
                "the displays)\n",
                seconds);
    std::printf("%-18s %10s %12s %12s %10s\n", "format", "bytes/s", "CPU ms", "CPU ms/s", "% of 1 core");
    // 8-bit PCM is put in first by hand, and the filter below leaves it out so that it is not
    // measured twice.
    QList<WaveFormat> formats{WaveFormat::pcm(8000, 8, 1)};
    for (const FormatTagInfo &tag : codecs.formatTags())
        for (const WaveFormat &f : codecs.formats(tag.tag))
            if (f.samplesPerSec == 8000 && f.channels == 1 && !(f.isPcm() && f.bitsPerSample == 8)) {
                formats.append(f);
                // A compressed format tag gives just its first 8 kHz mono format. PCM goes on
                // until its 16-bit format has been added.
                if (!f.isPcm() || f.bitsPerSample == 16)
                    break;
            }
    for (const WaveFormat &format : formats) {
        FedDevice device;
        TMMWaveIn in(device);
        TMMWaveFile file(disk);
        in.EncoderFactory = CodecStreamEncoderFactory();
        in.SetWaveFormat(format);
        file.Wave().setFileName(dir.filePath(QStringLiteral("bench.wav")));
        file.setEnabled(true);
        qint64 displayBytes = 0;
        // These callbacks join input and writer, and are set before in.Open(): encoded buffers go
        // from the input to the file, and what the file passes on goes back to the input to be
        // decoded for display.
        in.OutputOpen = [&](const WaveFormat &f) { file.open(f); };
        in.OutputStart = [&] { file.start(); };
        in.Output = [&](const QByteArray &b) { file.BufferReady(b); };
        in.OutputStop = [&] { file.stop(); };
        in.OutputClose = [&] { file.close(); };
        file.Output = [&](const QByteArray &b) { displayBytes += in.DisplayPcm(b).size(); };
        in.Open();
        // Made after in.Open() because rate and channels come from device.format, which FedDevice
        // fills in its open().
        const QByteArray pcm = speech(device.format.sampleRate, device.format.channels, seconds);
        // PCM capture is 8-bit for the default format: halve the 16-bit sound to its layout.
        QByteArray captured = pcm;
        if (device.format.bitsPerSample == 8) {
            captured.resize(pcm.size() / 2);
            // Keeps the high byte of each little-endian sample and moves it from signed to
            // unsigned: 0 becomes 128 (silence) and 0x4000 becomes 64 + 128 = 192.
            for (qsizetype i = 0; i < captured.size(); ++i)
                captured[i] = char(uint8_t(int(int8_t(pcm[2 * i + 1])) + 128));
        }
        // A quarter of a second in whole frames: at 8 kHz mono that is 2000 bytes for 8-bit sound
        // and 4000 for 16-bit, so 120 s arrive as 480 buffers.
        const qsizetype chunk = qsizetype(device.format.sampleRate / 4) * device.format.channels
                                * (device.format.bitsPerSample / 8);
        // Timing starts here, after the sound has been made and converted, so neither counts as
        // recording cost.
        const std::clock_t start = std::clock();
        in.Start();
        for (qsizetype at = 0; at < captured.size(); at += chunk)
            device.deliver(captured.mid(at, chunk));
        // Closing stays inside the timed span, so the work of ending the recording is counted too.
        in.Close();
        const double ms = 1000.0 * double(std::clock() - start) / CLOCKS_PER_SEC;
        const QString name = codecs.DescribeFormat(format).tagName.value_or(QStringLiteral("?"))
                             + (format.isPcm() ? QStringLiteral(" %1").arg(format.bitsPerSample) : QString());
        // Milliseconds per second divided by 10 is a percentage of one core: 120 ms over 120 s is
        // 1 ms/s, or 0.1 %.
        std::printf("%-18s %10u %12.1f %12.3f %10.3f\n", qPrintable(name), format.avgBytesPerSec, ms,
                    ms / seconds, ms / seconds / 10.0);
        (void)displayBytes;
    }
    return 0;
}
