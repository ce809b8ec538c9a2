// SPDX-License-Identifier: GPL-3.0-or-later
// The update check against a real HTTP server on 127.0.0.1, through the real Qt Network
// fetcher: the published texts as a table, a server that never answers (the timeout, while
// the recording goes on), a huge answer, a redirect, a refused connection, read-only and
// missing folders, and the Yes that ends the program through the ordinary exit.
#include "LocalHttpServer.h"
#include "support/CaptureBuffers.h"
#include "support/FormFixture.h"
#include "support/LockedFolder.h"

#include "devices/QtHttpFetcher.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {


// Runs the window's update command against a local HTTP server and compares the message boxes,
// opened documents, requests and files with what the server's answer should lead to. A test
// typically scripts the server, builds the window with make() and calls check(), which queues the
// dialog answers and triggers the command; texts() and leftovers() then read the outcome. The
// working folder and TMPDIR are two separate temporary folders, so a stray file can be traced to
// one of them. Message texts are compared whole, so a change of wording in the program has to be
// repeated here.
const QString kQuestion = QStringLiteral(
    "New versions of Sentrel are released regularly to include new features and bug fixes, it is highly recommended "
    "you download the latest version, do you want to check for an Sentrel update now?");
const QString kCurrent = QStringLiteral("You already have the latest version of Sentrel - v2.0");
const QString kFailed = QStringLiteral("Unable to check for update, please try later");

// Only the offered version varies; our own v2.0 is fixed in the text, as it is in kCurrent, so
// both change together with the program's version.
QString offer(const QString &version) {
    return QStringLiteral("Sentrel v") + version
           + QStringLiteral(" is available for download, it is highly recommended you download this latest version, "
                            "you currently have v2.0 would you like to download the latest version now? (Doing this "
                            "will close Sentrel)");
}

// Loud enough to open the recording's gate; the size checks below count 2004 bytes for each
// delivered buffer.
QByteArray loud() { return capturebuffers::square(100); }

class UpdateCheck : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldDir = QDir::currentPath();
        // A null value here means TMPDIR was not set at all, which TearDown keeps apart from set
        // but empty.
        m_oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", temp.path().toUtf8());
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        f.seams.httpFetcher = &fetcher;
    }
    void TearDown() override {
        // The form goes first, while the working folder and TMPDIR are still the ones it ran with.
        f.form.reset();
        QDir::setCurrent(m_oldDir);
        if (m_oldTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_oldTmp);
        // One test takes the write right away; without it the temporary folder's contents could
        // not be deleted when the fixture goes.
        QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    TForm1 &make(const QByteArray &site) {
        // The settings are written before the form is built, so the site address is already there
        // when it starts.
        f.writeSettings(QStringLiteral("[Software\\Sentrel]\nSiteAddress=") + QString::fromUtf8(site) + u'\n');
        return f.make();
    }
    // Runs the command, answering the dialogs in order (then No).
    void check(TForm1 &w, std::initializer_list<MsgResult> answers) {
        // A test may call check() several times on one form, so messages and unused answers of the
        // round before must not leak in. The server's request list is not cleared and keeps
        // growing over the rounds.
        f.dialogs.messages.clear();
        f.dialogs.errors.clear();
        f.dialogs.answers.clear();
        for (MsgResult a : answers)
            f.dialogs.answers.enqueue(a);
        // Returns only when the check is over. The event loop runs during the wait, which is why
        // timers set up by a test can act in the middle of it.
        w.Upgrade1->trigger();
    }
    QStringList texts() const {
        QStringList t;
        for (const auto &m : f.dialogs.messages)
            t.append(m.text);
        return t;
    }
    QStringList leftovers() const {
        // Anything at all in the temporary folder counts, but only *.txt in the working folder,
        // where recordings may lie.
        return QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot)
               + QDir(work.path()).entryList({QStringLiteral("*.txt")}, QDir::Files);
    }

    QTemporaryDir work, temp;
    LocalHttpServer server;
    QtHttpFetcher fetcher{1500};
    // Declared after the fetcher because its seams point to it: members are destroyed in reverse
    // order, so the pointer never outlives its target.
    FormFixture f;

private:
    QString m_oldDir;
    QByteArray m_oldTmp;
};

TEST_F(UpdateCheck, PublishedTextsAgainstVersionTwoPointZero) {
    TForm1 &w = make(server.base());
    struct Case {
        const char *name;
        int status;
        QByteArray body;
        QString shown;  // the message after the question
    } cases[] = {
        {"2.1 is offered", 200, "2.1", offer(QStringLiteral("2.1"))},
        {"2.0 is current", 200, "2.0", kCurrent},
        {"2.0 and a line break is current", 200, "2.0\n", kCurrent},
        {"10.0 is newer than 2.0", 200, "10.0", offer(QStringLiteral("10.0"))},
        {"an HTML error page", 200, "<html><body><h1>Service Unavailable</h1></body></html>", kFailed},
        {"404 with a version-like body", 404, "2.1", kFailed},
        {"server error", 500, "", kFailed},
        {"an empty body", 200, "", kFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The fields are the status, the body, the redirect target and whether the server stays
        // silent.
        server.answer("/download/version.txt", {c.status, c.body, {}, false});
        // The No declines an offer, so no page is opened; where nothing is offered it is not
        // needed.
        check(w, {MsgResult::Yes, MsgResult::No});
        EXPECT_EQ(texts(), (QStringList{kQuestion, c.shown}));
        EXPECT_EQ(f.dialogs.messages.last().type, c.shown == kFailed ? MsgType::Error : MsgType::Information);
        // A failed download or an unusable text is an ordinary message of type Error; this
        // separate list must stay empty.
        EXPECT_TRUE(f.dialogs.errors.isEmpty()) << f.dialogs.errors.join(u'|').toStdString();
        EXPECT_TRUE(f.launcher.documents.isEmpty());
        EXPECT_TRUE(leftovers().isEmpty()) << leftovers().join(u',').toStdString();
    }
    // Requests add up over the whole table: eight rows, eight requests, so no row asks twice or
    // skips the server.
    EXPECT_EQ(server.requests.size(), qsizetype(std::size(cases)));
    EXPECT_EQ(server.requests.first(), QByteArray("/download/version.txt"));
}

// The question has to come before any network traffic, so the server must not have seen a single
// request.
TEST_F(UpdateCheck, NoToTheQuestionDownloadsNothing) {
    TForm1 &w = make(server.base());
    check(w, {MsgResult::No});
    EXPECT_EQ(texts(), QStringList{kQuestion});
    EXPECT_TRUE(server.requests.isEmpty());
}

TEST_F(UpdateCheck, YesToTheDownloadOpensThePageOnceAndEndsThroughTheOrdinaryExit) {
    server.answer("/download/version.txt", {200, "2.1", {}, false});
    TForm1 &w = make(server.base());
    QSignalSpy ended(&w, &TForm1::endApplication);
    // A recording is under way, so that the exit has an input to close and a file to finish.
    w.ReadyBtn->click();
    ASSERT_TRUE(f.capture.running);
    for (int i = 0; i < 4; ++i) {
        f.clock.advanceMs(250);
        f.capture.deliver(loud());
    }
    check(w, {MsgResult::Yes, MsgResult::Yes});
    EXPECT_EQ(texts(), (QStringList{kQuestion, offer(QStringLiteral("2.1"))}));
    // The folder page is opened, not version.txt; comparing the whole list also proves it was
    // opened just once.
    EXPECT_EQ(f.launcher.documents, QStringList{QString::fromUtf8(server.base()) + QStringLiteral("/download/")});
    EXPECT_EQ(ended.count(), 1);
    EXPECT_FALSE(f.capture.opened) << "the recording's input was not closed";
    // make() writes only SiteAddress, so a Trigger= line shows that the program saved its
    // settings.
    EXPECT_TRUE(f.settingsText().contains(QStringLiteral("Trigger="))) << "the settings were not saved";
    const QStringList wavs = QDir(work.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(wavs.size(), 1);
    // Four buffers were delivered; the first only opens the gate, the other three are written: 3 *
    // 2004 = 6012 bytes.
    EXPECT_GE(QFileInfo(work.filePath(wavs.first())).size(), 3 * 2004) << "the recording was not finished";
}

TEST_F(UpdateCheck, AServerThatNeverAnswersTimesOutWhileTheRecordingGoesOn) {
    server.answer("/download/version.txt", {200, {}, {}, true});
    TForm1 &w = make(server.base());
    w.ReadyBtn->click();
    ASSERT_TRUE(f.capture.running);
    int deliveredWhileWaiting = 0;
    bool busyShown = false;
    QTimer feeder;
    QObject::connect(&feeder, &QTimer::timeout, [&] {
        // The busy box exists only while the check waits, so sound is fed and counted during the
        // wait alone.
        if (w.UpdateProgress) {
            busyShown = busyShown || w.UpdateProgress->isVisible();
            f.clock.advanceMs(250);
            f.capture.deliver(loud());
            ++deliveredWhileWaiting;
        }
    });
    feeder.start(100);
    check(w, {MsgResult::Yes});
    feeder.stop();
    EXPECT_EQ(texts(), (QStringList{kQuestion, kFailed}));
    EXPECT_TRUE(busyShown);
    // With a tick every 100 ms, three deliveries need a wait of roughly 300 ms with the event loop
    // alive; a blocking wait would give none.
    EXPECT_GE(deliveredWhileWaiting, 3);
    EXPECT_EQ(w.UpdateProgress, nullptr);
    // Ends the recording before the file's size is read.
    w.StopBtn->click();
    const QStringList wavs = QDir(work.path()).entryList({QStringLiteral("*.wav")}, QDir::Files);
    ASSERT_EQ(wavs.size(), 1);
    // Every buffer that arrived during the wait is in the recording, but the first: the gate
    // opens on it and writes from the next one on.
    EXPECT_GE(QFileInfo(work.filePath(wavs.first())).size(), qint64(deliveredWhileWaiting - 1) * 2004);
}

TEST_F(UpdateCheck, CancelInTheBusyBoxEndsTheCheckQuietly) {
    server.answer("/download/version.txt", {200, {}, {}, true});
    TForm1 &w = make(server.base());
    // Fires inside the wait of check(). If no button were found, the check would run on to its
    // timeout and the extra failure message would fail the test.
    QTimer::singleShot(200, [&] {
        if (w.UpdateProgress)
            if (auto *button = w.UpdateProgress->findChild<QPushButton *>())
                button->click();
    });
    check(w, {MsgResult::Yes});
    EXPECT_EQ(texts(), QStringList{kQuestion});
    EXPECT_TRUE(f.dialogs.errors.isEmpty());
}

TEST_F(UpdateCheck, AnswersThatAreTooLongFail) {
    TForm1 &w = make(server.base());
    // The second body is a valid 2.1 once trimmed, so only its length of 100003 bytes can make it
    // fail.
    const QByteArray bodies[] = {QByteArray(4 * 1024 * 1024, '9'), QByteArray("2.1") + QByteArray(100000, ' ')};
    for (const QByteArray &body : bodies) {
        server.answer("/download/version.txt", {200, body, {}, false});
        check(w, {MsgResult::Yes});
        EXPECT_EQ(texts(), (QStringList{kQuestion, kFailed}));
        EXPECT_LE(w.webversion.size(), 512);
    }
}

TEST_F(UpdateCheck, ARedirectIsFollowed) {
    server.answer("/download/version.txt", {302, {}, "/moved/version.txt", false});
    server.answer("/moved/version.txt", {200, "2.1", {}, false});
    TForm1 &w = make(server.base());
    check(w, {MsgResult::Yes, MsgResult::No});
    EXPECT_EQ(texts(), (QStringList{kQuestion, offer(QStringLiteral("2.1"))}));
    // The order proves that the second request came from following the first answer.
    EXPECT_EQ(server.requests, (QList<QByteArray>{"/download/version.txt", "/moved/version.txt"}));
}

TEST_F(UpdateCheck, ARefusedConnectionFails) {
    quint16 closedPort;
    {
        // Port 0 lets the system pick a free port; closing the probe at the end of the block
        // leaves nobody listening there, so the connection is refused.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closedPort = probe.serverPort();
    }
    TForm1 &w = make("http://127.0.0.1:" + QByteArray::number(closedPort));
    check(w, {MsgResult::Yes});
    EXPECT_EQ(texts(), (QStringList{kQuestion, kFailed}));
    EXPECT_TRUE(w.webversion.isEmpty());
}

TEST_F(UpdateCheck, AReadOnlyWorkingFolderIsNeitherNeededNorWritten) {
    server.answer("/download/version.txt", {200, "2.0", {}, false});
    TForm1 &w = make(server.base());
    // Taken away only after the form is built, so that the restriction bears on the check alone.
    ASSERT_TRUE(QFile::setPermissions(work.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    check(w, {MsgResult::Yes});
    EXPECT_EQ(texts(), (QStringList{kQuestion, kCurrent}));
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(UpdateCheck, ATemporaryFolderThatNamesNoFolderIsNotTakenForTheWorkingFolder) {
    server.answer("/download/version.txt", {200, "2.0", {}, false});
    TForm1 &w = make(server.base());
    // Neither part of this path exists; the check must still reach its normal verdict without
    // falling back to the working folder.
    qputenv("TMPDIR", temp.filePath(QStringLiteral("missing/folder")).toUtf8());
    check(w, {MsgResult::Yes});
    EXPECT_EQ(texts(), (QStringList{kQuestion, kCurrent}));
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(UpdateCheck, ATemporaryFolderThatCannotBeWrittenIsReportedWithItsReason) {
    server.answer("/download/version.txt", {200, "2.1", {}, false});
    TForm1 &w = make(server.base());
    const bool locked = lockFolder(temp.path());
    if (locked)
        check(w, {MsgResult::Yes});
    // Unlocked before any assertion or skip can leave the test, or the temporary folder could not
    // be removed.
    unlockFolder(temp.path());
    if (!locked)
        GTEST_SKIP() << "this file system lets every change through";
    EXPECT_EQ(texts(), QStringList{kQuestion});
    ASSERT_EQ(f.dialogs.errors.size(), 1);
    EXPECT_FALSE(f.dialogs.errors.first().isEmpty());
    // The folder problem ends the check before anything is asked of the server.
    EXPECT_TRUE(server.requests.isEmpty());
    EXPECT_EQ(w.webversion, QStringLiteral("webversion"));
}

}  // namespace
