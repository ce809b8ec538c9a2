// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// ListFilesWatch: watches the prefix lists of the working folder and the folder itself
// (inotify, through QFileSystemWatcher), so that the lists' size checks need to run only
// after something there may have changed: a list written, truncated, created, deleted,
// replaced or renamed, or the folder's own entries changed. Window code, UI thread.
#include <QFileSystemWatcher>
#include <QString>
#include <QStringList>
#include <functional>

class ListFilesWatch {
public:
    // `names`: the lists' file names in the working folder. `changed` is called for every
    // report of the watcher.
    ListFilesWatch(QStringList names, std::function<void()> changed);

    // Watches the lists of the current working folder from now on (the folder and the lists
    // that exist), afresh after any report; call it right before measuring them, so that a
    // change after the call is reported and one before it is measured.
    void watch();
    // Whether nothing was reported since the last watch(), and that watch covered the
    // folder and every list there (a watch that could not be set, for instance past the
    // system's limit of watches, leaves the checks to run at every tick).
    bool quiet() const { return m_covered && m_reports == m_seen; }

private:
    QFileSystemWatcher m_watcher;
    QStringList m_names;
    QString m_folder;  // the folder watched; empty before the first watch()
    quint64 m_reports = 0;
    quint64 m_seen = 0;
    bool m_covered = false;
    std::function<void()> m_changed;
};
