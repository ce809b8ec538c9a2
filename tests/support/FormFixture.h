// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Builds the main window with fakes for its seams: a clock the test sets and moves, dialogs
// that record what they show and answer from queues, a disk-space query with set figures,
// a desktop launcher that records what it was asked to start, an HTTP fetcher that answers
// from a script, a mixer with one wave output, no sound output (a test that plays passes
// its own device) and a settings file in a temporary folder. Every seam is set: the window
// requires them all.
// Header-only: only tests that link sentrel_window include it.
#include "app/Seams.h"
#include "app/Unit1.h"
#include "formats/FormatChooser.h"
#include "platform/AbsentDevices.h"
#include "platform/Clock.h"
#include "platform/DesktopLauncher.h"
#include "platform/Dialogs.h"
#include "platform/HttpFetcher.h"
#include "platform/DiskSpace.h"
#include "platform/MixerBackend.h"
#include "support/FakeCaptureDevice.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QList>
#include <QQueue>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <ostream>
#include <gtest/gtest.h>

// Readable QStrings in test failure messages.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

class FakeClock final : public Clock {
public:
    QDateTime current{QDate(2026, 3, 14), QTime(9, 26, 53)};
    QDateTime now() const override { return current; }
    void advanceMs(qint64 ms) { current = current.addMSecs(ms); }
};

class ScriptedDialogs final : public Dialogs {
public:
    struct Message {
        QString text;
        QString caption;
        MsgType type;
        MsgButtons buttons;
    };
    QList<Message> messages;              // every message box, in order
    QStringList errors;                   // every standard error box, in order
    QStringList notices;                  // every non-modal error box, in order
    QList<FileDialogSpec> fileDialogs;    // every file dialog asked for
    QQueue<MsgResult> answers;            // Yes/No answers; empty: No
    QQueue<QString> fileNames;            // chosen files and folders; empty: cancelled

    MsgResult messageBox(const QString &text, const QString &caption, MsgType type, MsgButtons buttons) override {
        messages.append({text, caption, type, buttons});
        if (buttons == MsgButtons::Ok)
            return MsgResult::Ok;
        return answers.isEmpty() ? MsgResult::No : answers.dequeue();
    }
    void errorBox(const QString &message) override { errors.append(message); }
    void noticeBox(const QString &message) override { notices.append(message); }
    QString openFileName(const FileDialogSpec &dialog) override { return nextFile(dialog); }
    QString saveFileName(const FileDialogSpec &dialog) override { return nextFile(dialog); }
    QString existingFolder(const FileDialogSpec &dialog) override { return nextFile(dialog); }

private:
    QString nextFile(const FileDialogSpec &dialog) {
        fileDialogs.append(dialog);
        return fileNames.isEmpty() ? QString() : fileNames.dequeue();
    }
};

class FakeDiskSpace final : public DiskSpace {
public:
    qint64 free = 10LL * 1024 * 1024 * 1024;
    qint64 total = 100LL * 1024 * 1024 * 1024;
    qint64 freeBytes(const QString &) const override { return free; }
    qint64 totalBytes(const QString &) const override { return total; }
};

// Records what it was asked to open and start. A text file goes through the editor command
// the test sets, as the real launcher's does: the editor's start, or the desktop's handler.
class RecordingLauncher final : public DesktopLauncher {
public:
    QStringList documents;
    QList<QStringList> programs;  // program first, then its arguments
    QStringList textFiles;        // every openTextFile, in order
    QString editorCommand;        // the text editor's command; empty: none
    bool startResult = true;
    void openDocument(const QString &pathOrUrl) override { documents.append(pathOrUrl); }
    bool startProgram(const QString &program, const QStringList &arguments) override {
        programs.append(QStringList{program} + arguments);
        return startResult;
    }
    void openTextFile(const QString &path) override {
        textFiles.append(path);
        OpenTextFileWith(*this, editorCommand, path);
    }
};

// Downloads answered at once from a script: the body goes into the local file (up to the
// limit) and the result is reported. By default every download fails as if offline.
class ScriptedFetcher final : public HttpFetcher {
public:
    QList<QUrl> requests;
    QStringList localFiles;
    FetchResult result{FetchResult::NetworkError, 0, QStringLiteral("Network unreachable")};
    QByteArray body;
    void FetchUrlToFile(const QUrl &address, const QString &localFile, qint64 maxBytes, Finished finished) override {
        requests.append(address);
        localFiles.append(localFile);
        QFile f(localFile);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(body.left(maxBytes));
        finished(result);
    }
    void cancel() override {}
};

// The format-choice dialog, answered from a queue: each answer is a result code and, for
// FormatChoiceResult::Accepted, the chosen format. An empty queue cancels.
class ScriptedFormatChooser final : public FormatChooser {
public:
    struct Call {
        QWidget *owner;
        WaveFormat initial;
        QString title;
    };
    struct Answer {
        int result = FormatChoiceResult::Cancelled;
        WaveFormat format;
    };
    QList<Call> calls;
    QQueue<Answer> answers;

    int choose(QWidget *owner, const CodecManager &, const WaveFormat &initial, const QString &title,
               WaveFormat &chosen) override {
        calls.append({owner, initial, title});
        const Answer a = answers.isEmpty() ? Answer{} : answers.dequeue();
        if (a.result == FormatChoiceResult::Accepted)
            chosen = a.format;
        return a.result;
    }
};

// A mixer with one wave output whose volume word the test sets and reads; every write is
// recorded. No auxiliary or MIDI device.
class FakeMixer final : public MixerBackend {
public:
    quint32 word = 0xFFFFFFFFu;  // the wave output's volume word: full on both channels
    QList<quint32> writes;
    int deviceCount(MixerKind kind) const override { return kind == MixerKind::WaveOut ? 1 : 0; }
    bool hasVolumeControl(MixerKind kind, int device) const override {
        return kind == MixerKind::WaveOut && device == 0;
    }
    quint32 volumeWord(MixerKind kind, int device) const override {
        return hasVolumeControl(kind, device) ? word : 0;
    }
    void setVolumeWord(MixerKind kind, int device, quint32 w) override {
        if (!hasVolumeControl(kind, device))
            return;
        word = w;
        writes.append(w);
    }
};

// Owns the fakes and the window. Write the settings file before make() to start with
// stored settings; the window is built (and FormCreate run) by make().
struct FormFixture {
    QTemporaryDir dir;
    FakeClock clock;
    ScriptedDialogs dialogs;
    FakeDiskSpace diskSpace;
    RecordingLauncher launcher;
    FakeCaptureDevice capture;  // the sound-card input; the test delivers its sound
    AbsentPlaybackDevice playback;  // no sound output: every attempt to play fails
    ScriptedFormatChooser formatChooser;
    ScriptedFetcher fetcher;
    FakeMixer mixer;
    TForm1Seams seams;
    std::unique_ptr<TForm1> form;

    FormFixture() {
        seams.clock = &clock;
        seams.dialogs = &dialogs;
        seams.diskSpace = &diskSpace;
        seams.desktopLauncher = &launcher;
        seams.captureDevice = &capture;
        seams.playbackDevice = &playback;
        seams.formatChooser = &formatChooser;
        seams.httpFetcher = &fetcher;
        seams.mixer = &mixer;
        seams.settingsPath = dir.filePath(QStringLiteral("Sentrel.ini"));
    }

    TForm1 &make() {
        form = std::make_unique<TForm1>(seams);
        return *form;
    }

    // Writes the settings file as given (INI text, UTF-8).
    void writeSettings(const QString &iniText) const {
        QFile f(seams.settingsPath);
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(iniText.toUtf8());
    }
    QString settingsText() const {
        QFile f(seams.settingsPath);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Makes a folder the working folder for the lifetime of the object (new recordings are
// written to the working folder), then returns to the one before.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString &path) : m_old(QDir::currentPath()) { m_entered = QDir::setCurrent(path); }
    ~CurrentFolder() { QDir::setCurrent(m_old); }
    CurrentFolder(const CurrentFolder &) = delete;
    CurrentFolder &operator=(const CurrentFolder &) = delete;
    bool entered() const { return m_entered; }

private:
    QString m_old;
    bool m_entered = false;
};

// The set-up of a window test: the working folder is the fixture's temporary folder (new
// recordings land there), the window is built, and building it showed no error box. A test
// that wires other seams sets them in its own SetUp() before calling WindowTest::SetUp().
// Base is ::testing::Test or ::testing::TestWithParam<...>.
template <typename Base = ::testing::Test>
class WindowTest : public Base {
protected:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(f.dir.path()));
        w = &f.make();
        ASSERT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
    }
    void TearDown() override {
        f.form.reset();
        if (!m_oldDir.isEmpty())
            QDir::setCurrent(m_oldDir);
    }

    // New, with `name` in the test's folder given to the file dialog and `format` chosen:
    // the next Record records into that file in that format.
    void newRecordingIn(const WaveFormat &format, const QString &name) {
        f.dialogs.fileNames.enqueue(QDir(f.dir.path()).absoluteFilePath(name));
        f.formatChooser.answers.enqueue({FormatChoiceResult::Accepted, format});
        w->NewBtn->click();
    }

    FormFixture f;
    TForm1 *w = nullptr;

private:
    QString m_oldDir;
};
