// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where dated recordings, their logs and the prefix lists are kept.
//
// Started from a terminal the recorder works in the current folder. Started from its
// desktop entry it works in a folder of the user's own: "Sentrel" in the Music folder of
// the desktop (XDG_MUSIC_DIR), or ~/Sentrel when the desktop names no Music folder. That
// folder is created on first start, and the default prefix lists are copied into it
// where it has none, never over a list that is there.
#include <QString>
#include <QStringList>

// The Music folder named by XDG_MUSIC_DIR in the text of a user-dirs.dirs file, with
// "$HOME" replaced by `home`; empty when the text names none, or names the home folder
// itself (the way that file says "no Music folder").
QString MusicFolderFromUserDirs(const QString &userDirsText, const QString &home);

// The per-user recordings folder: $XDG_MUSIC_DIR/Sentrel when that variable is set, else
// the Music folder of ~/.config/user-dirs.dirs (or $XDG_CONFIG_HOME/user-dirs.dirs) plus
// "/Sentrel", else ~/Sentrel.
QString PerUserRecordingsFolder();

// Folders that may hold the default prefix lists, most specific first: the share/sentrel
// folder beside the installed program, then sentrel/ in each of the system's data folders.
QStringList DefaultListFolders(const QString &programDir);

struct RecordingsFolderResult {
    QString error;        // empty when the folder is ready; else names the folder and why
    QStringList copied;   // the lists copied into the folder this time
};

// Creates `folder` when it is missing, checks that a file can be written in it, and copies
// prefix.txt and mylist.txt from the first of `listFolders` that has them where the folder
// has none.
RecordingsFolderResult PrepareRecordingsFolder(const QString &folder, const QStringList &listFolders);

// Checks that a file can be written in `folder` (the current folder of a terminal start).
// Empty when it can; else a text that names the folder and the reason.
QString CheckFolderWritable(const QString &folder);
