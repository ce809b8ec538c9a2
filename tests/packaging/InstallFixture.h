// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Installs the build into a temporary prefix with `cmake --install`, as a packager does.
#include "support/ProgramRun.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

struct InstallFixture : ::testing::Test {
    QTemporaryDir tmp;
    QString prefix;

    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        prefix = tmp.filePath(QStringLiteral("prefix"));
        const programrun::Result r = programrun::run(
            QStringLiteral(SENTREL_CMAKE),
            {QStringLiteral("--install"), qEnvironmentVariable("SENTREL_BINARY_DIR"), QStringLiteral("--prefix"), prefix},
            QProcessEnvironment::systemEnvironment(), {}, 120000);
        ASSERT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
    }

    // Every file under `root`, as paths relative to it, sorted.
    static QStringList filesUnder(const QString &root) {
        QStringList files;
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(QDir(root).relativeFilePath(it.next()));
        files.sort();
        return files;
    }

    QString source(const QString &relative) const {
        return qEnvironmentVariable("SENTREL_SOURCE_DIR") + QLatin1Char('/') + relative;
    }
};
