// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The stored settings: an INI file that stands for the key "\Software\Sentrel" of a
// registry. Each key is a section named by its path ("[Software\Sentrel]"), each value a
// "name=text" line in it; values are always texts. Keys and value names compare without
// regard to case. The recorder and the uninstaller find the file the same way
// (SettingsFilePath) and share this class.
//
// Every operation acts on the file as it is on disk, like one registry call, but the file is
// read and parsed only once while it stays unchanged (same file, size and modification
// time): a load of all values reads it once. Only a regular file of at most
// kMaxSettingsFileBytes is read; a FIFO, a device or a larger file is an error, never a wait
// or an unbounded read. Names and values are read without the blanks that a hand edit puts
// around them ("ROS = 1" holds "1"); blanks at the ends of a written text are escaped so
// they survive. Writes replace the file atomically, and a file this class cannot parse is
// never rewritten. Failures throw AppError with the system's text for them ("Permission
// denied", "No such file or directory", ...). UI thread.
//
// Only keys that hold values are written to the file. A key created without values
// (createKey) exists for this store and its copies while the file stays as they left it,
// and reaches the file with its first value: a program that ends before it writes a value
// leaves no empty keys behind.
#include <QList>
#include <QString>
#include <memory>

namespace settings_detail {
struct Section;
}

// The settings key of the recorder.
inline constexpr char16_t kSettingsKey[] = u"\\Software\\Sentrel";

// The file named by the environment variable SENTREL_SETTINGS when it is set and not empty,
// else "Sentrel/Sentrel.ini" in the user's configuration folder (~/.config).
QString SettingsFilePath();

class SettingsStore {
public:
    // Settings files larger than this are refused as damaged.
    static constexpr qint64 kMaxSettingsFileBytes = 32LL * 1024 * 1024;

    explicit SettingsStore(QString filePath);
    const QString &filePath() const { return m_path; }

    // Opens an existing key with full access (read and write), creating nothing. False when
    // the key is absent, the file cannot be read or parsed, or the file cannot be written.
    bool openKeyFullAccess(const QString &keyPath) const;

    // Opens the key with full access, creating it (and the keys above it) when absent. True
    // exactly when the key exists afterwards and the file can be written (or made, where it
    // is missing). Never throws.
    bool createKey(const QString &keyPath) const;

    // The text of a value. A missing value gives an empty text. Throws when the key cannot be
    // opened for reading (absent key: "No such file or directory") or the file is malformed.
    QString readValue(const QString &keyPath, const QString &name) const;

    // Writes a value, creating the key when absent. Throws when that fails.
    void writeValue(const QString &keyPath, const QString &name, const QString &value) const;

    // Removes the key with every key below it; the file goes when nothing is left in it.
    // False when the key did not exist. Throws when the file cannot be read or rewritten.
    bool deleteKey(const QString &keyPath) const;

private:
    struct Cache;
    using Document = QList<settings_detail::Section>;
    // The parsed file; throws as the operations do.
    Document document() const;
    // Writes the file and keeps what was written as the last reading.
    void store(const Document &doc) const;

    QString m_path;
    std::shared_ptr<Cache> m_cache;  // shared by copies of the store, which name the same file
};

// The registry calls of the main window, on the store's file. The root key of the
// original registry call is implied by the store.
QString GetRegistryData(const SettingsStore &store, const QString &keyPath, const QString &valueName);
void SetRegistryData(const SettingsStore &store, const QString &keyPath, const QString &valueName,
                     const QString &value);
