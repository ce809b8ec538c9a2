// SPDX-License-Identifier: GPL-3.0-or-later
// Prints figures of the WAV writer and reader; asserts nothing.
//  - append throughput through the file component in 2004-byte capture buffers, with the
//    real free-space query before each buffer;
//  - the reader's time to learn a file (setting the wave's name): a 1-hour 8 kHz 8-bit
//    recording, and 2 GB files (made sparse), finished and never finished.
#include "platform/DiskSpace.h"
#include "recording/Riff.h"
#include "recording/Wave.h"
#include "recording/WaveFile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy because sorting reorders it. The vector must not be empty; with an even count
// the upper middle value is returned, so 200 rounds give index 100.
double medianUs(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void benchAppend(const QString &dirPath) {
    SystemDiskSpace disk;
    const QByteArray buffer(2004, '\x80');
    const int buffers = 50000;  // ~100 MB, 3.5 h of 8 kHz 8-bit audio
    TMMWaveFile wf(disk);
    wf.Wave().setFileName(dirPath + "/append.wav");
    wf.open(WaveFormat::pcm(8000, 8, 1));
    wf.Wave().setInfo("ISFT", "Sentrel");
    wf.Wave().setIOBufferSize(32768);
    wf.start();
    wf.setEnabled(true);
    qint64 passed = 0;
    wf.Output = [&passed](const QByteArray &b) { passed += b.size(); };
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < buffers && wf.isOpened(); ++i)
        wf.BufferReady(buffer);
    const double appendNs = double(t.nsecsElapsed());
    t.restart();
    // Closing is timed apart, so the work of finishing the file does not lower the append
    // throughput.
    wf.close();
    const double closeMs = t.nsecsElapsed() / 1e6;
    const double mb = double(wf.Wave().dataSize()) / 1e6;
    std::printf("append: %d buffers of 2004 bytes, %.1f MB in %.0f ms: %.0f MB/s, %.2f us per buffer "
                "(free-space query included); close %.2f ms\n",
                buffers, mb, appendNs / 1e6, mb / (appendNs / 1e9), appendNs / 1e3 / buffers, closeMs);

    // The free-space query alone, for comparison.
    t.restart();
    // Adding up the lowest bit of each answer and printing the sum keeps the calls from being
    // optimized away.
    qint64 sink = 0;
    for (int i = 0; i < 10000; ++i)
        sink += disk.freeBytes(dirPath + "/append.wav") & 1;
    std::printf("free-space query: %.2f us each (%lld)\n", t.nsecsElapsed() / 1e3 / 10000, (long long)sink);
    QFile::remove(dirPath + "/append.wav");
}

// Each round builds a new TMMWave, so no state is carried over in the object. The clock covers
// setFileName alone; the size and length are read after it stops, and the median keeps a single
// slow round from showing.
void benchOpen(const char *what, const QString &file, int rounds) {
    std::vector<double> us;
    qint64 size = 0, ms = 0;
    for (int i = 0; i < rounds; ++i) {
        TMMWave w;
        QElapsedTimer t;
        t.start();
        w.setFileName(file);
        us.push_back(t.nsecsElapsed() / 1e3);
        size = w.dataSize();
        ms = w.length();
    }
    std::printf("open %-34s median %8.1f us over %d rounds (audio %lld bytes, %lld ms)\n", what, medianUs(us),
                rounds, (long long)size, (long long)ms);
}

void makeHour(const QString &file) {
    TMMWave w;
    w.create(file, WaveFormat::pcm(8000, 8, 1));
    w.setInfo("ISFT", "Sentrel");
    const QByteArray second(8000, '\x80');
    for (int i = 0; i < 3600; ++i)
        w.write(second);
    w.close();
}

// A 2 GB recording without writing 2 GB: the audio is a hole in a sparse file.
bool makeSparse(const QString &file, qint64 audioBytes, bool finished) {
    QByteArray h("RIFF", 4);
    // 8 bytes of chunk header plus 20 of content: INFO, ISFT, a 4-byte length and 8 bytes of text.
    const qint64 listSize = 28;
    // The RIFF size leaves out its own first 8 bytes, hence 36 for the 44-byte header. With
    // 2,000,000,000 audio bytes it is 2,000,000,064, which fits 32 bits.
    riff::putU32(h, finished ? uint32_t(36 + audioBytes + listSize) : 0);
    h.append("WAVEfmt ", 8);
    riff::putU32(h, 16);
    riff::putU16(h, 1);
    riff::putU16(h, 1);
    riff::putU32(h, 8000);
    riff::putU32(h, 8000);
    riff::putU16(h, 1);
    riff::putU16(h, 8);
    h.append("data", 4);
    riff::putU32(h, finished ? uint32_t(audioBytes) : 0);
    QFile f(file);
    // Growing the file by resize leaves the write position at 44, right after the header, so the
    // list needs the seek below.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(h) != h.size() || !f.resize(44 + audioBytes))
        return false;
    if (finished) {
        QByteArray list("LIST", 4);
        riff::putU32(list, 20);
        list.append("INFOISFT", 8);
        riff::putU32(list, 8);
        // The explicit length takes in the closing zero byte; 8 is even, so the chunk needs no
        // padding.
        list.append("Sentrel\0", 8);
        if (!f.seek(44 + audioBytes) || f.write(list) != list.size())
            return false;
    }
    return true;
}

}  // namespace

int main() {
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::printf("no temporary folder\n");
        return 1;
    }
    benchAppend(dir.path());

    const QString hour = dir.filePath("hour.wav");
    makeHour(hour);
    benchOpen("1 hour 8 kHz 8-bit (28.8 MB)", hour, 200);

    const qint64 twoGB = qint64(2000) * 1000 * 1000;
    const QString big = dir.filePath("big.wav");
    if (makeSparse(big, twoGB, true))
        benchOpen("2 GB finished (sparse)", big, 200);
    else
        std::printf("open 2 GB: skipped, the sparse file could not be made here\n");
    // Reuses the path: opening with Truncate drops the finished file, its list included.
    if (makeSparse(big, twoGB, false))
        benchOpen("2 GB never finished, sizes 0", big, 200);
    QFile::remove(big);
    return 0;
}
