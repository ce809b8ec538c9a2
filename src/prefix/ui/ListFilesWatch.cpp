// SPDX-License-Identifier: GPL-3.0-or-later
#include "prefix/ui/ListFilesWatch.h"

#include <QDir>
#include <QFileInfo>

ListFilesWatch::ListFilesWatch(QStringList names, std::function<void()> changed)
    : m_names(std::move(names)), m_changed(std::move(changed)) {
    auto report = [this] {
        ++m_reports;
        if (m_changed)
            m_changed();
    };
    QObject::connect(&m_watcher, &QFileSystemWatcher::fileChanged, report);
    QObject::connect(&m_watcher, &QFileSystemWatcher::directoryChanged, report);
}

void ListFilesWatch::watch() {
    const QString folder = QDir::currentPath();
    // After a report the watches start afresh: a list replaced by another file (a rename
    // over it) must be watched as the new file, not as the old one someone may hold open.
    if (folder != m_folder || !quiet()) {
        const QStringList watched = m_watcher.files() + m_watcher.directories();
        if (!watched.isEmpty())
            m_watcher.removePaths(watched);
        m_folder = folder;
        m_covered = m_watcher.addPath(folder);
    }
    m_seen = m_reports;
    const QDir dir(folder);
    const QStringList files = m_watcher.files();
    for (const QString &name : m_names) {
        const QString path = dir.filePath(name);
        if (!files.contains(path) && QFileInfo::exists(path) && !m_watcher.addPath(path))
            m_covered = false;
    }
}
