// SPDX-License-Identifier: GPL-3.0-or-later
// The table of stored settings: the order of the save and of the load, fallbacks, the
// trigger's first-start rule, and Restore Defaults.
#include "platform/AppError.h"
#include "shell/StoredSettings.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Exercises a table of stored settings against a real ini file in a temporary folder. Holder
// builds a five-row table whose callbacks read and change its own map and note each load or
// restore in a journal, so a test can compare both the order of the calls and the values they
// leave behind. A test prepares the file or the map, runs the save, the load or the restore, and
// then compares the journal, the map or the text of the file.
const QString kKey = QString::fromUtf16(kSettingsKey);

// Holders of the settings, a journal of what the table did, and the table over them.
struct Holder {
    // Current text of each setting by row name. Rows start as "initial", so finding that text
    // after a load or restore shows that the row's callback did not run.
    QMap<QString, QString> values;
    QStringList journal;  // "load Name=text", "restore Name"

    // The callbacks capture this Holder, so it must outlive the table and stay where it is. Each
    // call also sets all five values back to "initial"; a test that wants other values sets them
    // after calling this.
    StoredSettingsTable table() {
        using Read = StoredSetting::Read;
        StoredSettingsTable t;
        const auto row = [&](const char *name, Read read, QString fallback, bool restorable) {
            const QString n = QString::fromLatin1(name);
            values.insert(n, QStringLiteral("initial"));
            // A row that is not restorable gets an empty std::function. Calling that would throw
            // std::bad_function_call, so the restore has to skip such a row.
            t.append({n, read, fallback, [this, n] { return values.value(n); },
                      [this, n](const QString &text) {
                          journal.append(QStringLiteral("load %1=%2").arg(n, text));
                          values[n] = text;
                      },
                      restorable ? std::function<void()>([this, n] {
                          journal.append(QStringLiteral("restore ") + n);
                          values[n] = QStringLiteral("default");
                      })
                                 : std::function<void()>()});
        };
        // The read modes are mixed on purpose: ROS is probed but stands after the plain Bit Rate,
        // so the load order differs from the table order and a test can tell them apart.
        row("Trigger", Read::ProbedWhenKeyExists, QStringLiteral("10"), true);
        row("Delay", Read::Probed, QStringLiteral("1"), true);
        row("Bit Rate", Read::Plain, QString(), false);
        row("ROS", Read::Probed, QStringLiteral("0"), true);
        row("PreRoll Length", Read::Plain, QStringLiteral("500"), true);
        return t;
    }
};

class StoredSettingsTest : public ::testing::Test {
protected:
    // Members are initialised in the order of declaration: path needs dir, and store needs path.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Sentrel.ini"));
    SettingsStore store{path};
    Holder h;

    void writeFile(const QByteArray &bytes) const {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString fileText() const {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

TEST_F(StoredSettingsTest, SaveWritesEveryRowInTableOrderEmptyTextsIncluded) {
    const StoredSettingsTable t = h.table();
    h.values[QStringLiteral("Delay")] = QString();
    h.values[QStringLiteral("ROS")] = QStringLiteral("1");
    SaveStoredSettings(store, kKey, t);
    EXPECT_EQ(fileText(),
              QStringLiteral("[Software\\Sentrel]\nTrigger=initial\nDelay=\nBit Rate=initial\nROS=1\n"
                             "PreRoll Length=initial\n"));
}

TEST_F(StoredSettingsTest, LoadReadsTheProbedRowsFirstAndFillsMissingOrEmptyValues) {
    // Three ways to end at the fallback: Delay is empty and gives 1, PreRoll Length holds just a
    // blank, which is trimmed, and gives 500, and ROS is absent and gives 0.
    writeFile("[Software\\Sentrel]\nTrigger=42\nDelay=\nBit Rate=b16Bit\nPreRoll Length= \n");
    LoadStoredSettings(store, kKey, h.table());
    EXPECT_EQ(h.journal, (QStringList{"load Trigger=42", "load Delay=1", "load ROS=0", "load Bit Rate=b16Bit",
                                      "load PreRoll Length=500"}));
    // The probes leave no empty keys in the file.
    EXPECT_FALSE(fileText().contains(u"[Software\\Sentrel\\")) << fileText().toStdString();
}

TEST_F(StoredSettingsTest, FirstStartKeepsTheTriggerAndLoadsTheFallbacks) {
    // With no file there is no key either, so the ProbedWhenKeyExists row is passed over
    // altogether: its fallback of 10 is not loaded.
    LoadStoredSettings(store, kKey, h.table());
    EXPECT_EQ(h.values.value(QStringLiteral("Trigger")), u"initial");
    EXPECT_EQ(h.journal,
              (QStringList{"load Delay=1", "load ROS=0", "load Bit Rate=", "load PreRoll Length=500"}));
    EXPECT_FALSE(QFile::exists(path));  // a load writes nothing
}

TEST_F(StoredSettingsTest, AFailingLoadEndsTheLoadThere) {
    writeFile("[Software\\Sentrel]\nDelay=x\n");
    StoredSettingsTable t = h.table();
    // Row 1 is Delay. Trigger comes before it and gets its fallback of 10, as the key exists
    // without that value; that load stays in effect, and ROS and the plain rows are not reached.
    t[1].load = [](const QString &) { throw AppError(QStringLiteral("'x' is not a valid integer value")); };
    EXPECT_THROW(LoadStoredSettings(store, kKey, t), AppError);
    EXPECT_EQ(h.journal, (QStringList{"load Trigger=10"}));
}

TEST_F(StoredSettingsTest, RestoreRunsTheRestorableRowsInTableOrder) {
    const StoredSettingsTable t = h.table();
    RestoreStoredSettings(t);
    EXPECT_EQ(h.journal,
              (QStringList{"restore Trigger", "restore Delay", "restore ROS", "restore PreRoll Length"}));
    EXPECT_EQ(h.values.value(QStringLiteral("Bit Rate")), u"initial");
    EXPECT_FALSE(QFile::exists(path));  // restoring writes nothing
}

}  // namespace
