// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the fuzz target's seed corpus through its entry function, so every build checks
// what the fuzzer checks, and checks that the seeds read as the shapes they stand for.
#include "WaveReaderEntry.h"
#include "WaveTestUtil.h"
#include "recording/WaveReader.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

QDir corpus() { return QDir(QStringLiteral(SENTREL_WAVE_CORPUS)); }

TEST(WaveReaderCorpus, EverySeedKeepsTheReadersPromises) {
    const QStringList seeds = corpus().entryList(QDir::Files);
    ASSERT_FALSE(seeds.isEmpty()) << corpus().path().toStdString();
    for (const QString &name : seeds) {
        SCOPED_TRACE(name.toStdString());
        const QByteArray bytes = wavetest::readAll(corpus().filePath(name));
        EXPECT_EQ(fuzzWaveReader(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size())), 0);
        // Every prefix too: the reader meets files cut anywhere.
        for (qsizetype cut = 0; cut < bytes.size(); cut += 7)
            fuzzWaveReader(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(cut));
    }
}

TEST(WaveReaderCorpus, SeedsReadAsTheirShapes) {
    const auto read = [](const char *name) { return readWaveInfo(wavetest::readAll(corpus().filePath(name))); };
    ASSERT_TRUE(read("pcm8-mono.wav"));
    EXPECT_EQ(read("pcm8-mono.wav")->dataSize, 64);
    EXPECT_EQ(read("pcm8-odd.wav")->dataSize, 33);
    EXPECT_EQ(read("never-finished.wav")->dataSize, 64);
    EXPECT_EQ(read("cut-in-header.wav")->dataSize, 64 + 5);
    EXPECT_EQ(read("gsm-fact.wav")->sampleCount, 640);
    EXPECT_EQ(read("disp-and-junk.wav")->disp.size(), 10);
}

}  // namespace
