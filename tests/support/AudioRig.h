// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Test helpers for sound: a signal generator (tone, silence, steps of level, speech) that
// gives PCM bytes or WAV files, a simple analysis (RMS, Goertzel), and the private sound
// server of the `pulse` fixture: speak into its microphone, listen to its output.
// External programs run through QProcess with argument lists.
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

namespace audiorig {

struct Pcm {
    int sampleRate = 8000;
    int bits = 8;        // 8 (unsigned) or 16 (signed little-endian)
    int channels = 1;
    int bytesPerFrame() const { return channels * bits / 8; }
    int bytesPerSecond() const { return sampleRate * bytesPerFrame(); }
};

// --- signals, as raw PCM bytes (every channel the same) ---------------------------------
// amplitude: 0..1 of full scale.
QByteArray tone(const Pcm &f, double freqHz, int ms, double amplitude = 0.5);
QByteArray silence(const Pcm &f, int ms);
// Tone of freqHz whose amplitude steps through `levels`, each held for stepMs.
QByteArray steps(const Pcm &f, double freqHz, const std::vector<double> &levels, int stepMs);

// --- WAV files ---------------------------------------------------------------------------
// A plain 44-byte-header PCM WAV; returns false when the file cannot be written.
bool writeWav(const QString &path, const Pcm &f, const QByteArray &pcm);
// Reads a PCM WAV (8 or 16 bits); returns false when it is not one.
bool readWav(const QString &path, Pcm *f, QByteArray *pcm);
// "Speech" from espeak-ng, converted by sox to the given format. False when either
// program is missing or fails.
bool speechWav(const QString &path, const QString &text, const Pcm &f);

// --- analysis (first channel) ------------------------------------------------------------
std::vector<double> samples(const Pcm &f, const QByteArray &pcm);  // -1..1
double rms(const std::vector<double> &x);
// Amplitude of the component at freqHz (a full-scale sine gives about 1).
double toneLevel(const std::vector<double> &x, int sampleRate, double freqHz);
// Index of the first sample whose magnitude exceeds threshold, or -1.
long firstAbove(const std::vector<double> &x, double threshold);

// --- the private sound server ------------------------------------------------------------
// True when the test runs with the rig (the AUDIO tests); tests skip themselves otherwise.
bool rigAvailable();
inline constexpr const char *kMicrophoneSink = "sentrel_mic";
inline constexpr const char *kOutputMonitor = "sentrel_out.monitor";

// Plays a WAV file into the microphone and waits until it has been played.
bool speak(const QString &wavPath, int timeoutMs = 30000);
// The same without waiting; the process ends when the file has been played.
std::unique_ptr<QProcess> speakAsync(const QString &wavPath);

// Records what the default output plays into a WAV file, in the format given.
class Listener {
public:
    Listener() = default;
    ~Listener();
    Listener(const Listener &) = delete;
    Listener &operator=(const Listener &) = delete;
    // False when the recorder could not be started.
    bool start(const QString &wavPath, const Pcm &f);
    // Ends the recording and waits until the file is complete.
    void stop();

private:
    std::unique_ptr<QProcess> m_process;
};

// Records the output for ms milliseconds into wavPath (blocking).
bool listen(const QString &wavPath, const Pcm &f, int ms);

// --- faults of the sound server ----------------------------------------------------------
// Each blocks until done; false when the rig's script or pactl failed.
// Stops the server (programs connected to it lose it).
bool stopServer();
// Starts it again with its devices as at the start of the tests; also what a test that
// removed devices calls to leave the rig as it found it.
bool startServer();
// Removes every input from the running server (the remapped inputs and the null sinks whose
// monitors are inputs too), as when a sound card is unplugged and nothing is left to move
// the recording to.
bool removeEveryInput();

}  // namespace audiorig
