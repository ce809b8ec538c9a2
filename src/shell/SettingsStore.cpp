// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/SettingsStore.h"

#include "platform/AppError.h"
#include "shell/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <optional>
#include <cstring>
#include <sys/stat.h>

QString SettingsFilePath() {
    const QString named = qEnvironmentVariable("SENTREL_SETTINGS");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Sentrel/Sentrel.ini");
}

namespace settings_detail {

struct Value {
    QString name;
    QString text;
};

struct Section {
    QString key;  // "Software\Sentrel": no leading or trailing backslash
    QList<Value> values;
};

}  // namespace settings_detail

namespace {

using settings_detail::Section;
using settings_detail::Value;
using Document = QList<Section>;

// Spaces and tabs around a name or a value are what a hand edit adds ("ROS = 1"); an
// escaped one ("\\ ") is part of the text.
bool isBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString normalKey(const QString &keyPath) {
    QString k = keyPath;
    while (k.startsWith(u'\\'))
        k.remove(0, 1);
    while (k.endsWith(u'\\'))
        k.chop(1);
    return k;
}

bool sameKey(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

bool isUnder(const QString &key, const QString &parent) {
    return key.size() > parent.size() && key.at(parent.size()) == u'\\'
           && sameKey(key.left(parent.size()), parent);
}

// A key exists when its section is there or a section below it is (creating a key creates
// the keys above it).
bool keyExists(const Document &doc, const QString &key) {
    for (const Section &s : doc)
        if (sameKey(s.key, key) || isUnder(s.key, key))
            return true;
    return false;
}

Section *findSection(Document &doc, const QString &key) {
    for (Section &s : doc)
        if (sameKey(s.key, key))
            return &s;
    return nullptr;
}

QString escaped(const QString &text, bool isName) {
    // Blanks at either end are escaped: the reader trims the unescaped ones.
    qsizetype lastText = text.size() - 1;
    while (lastText >= 0 && isBlank(text[lastText]))
        --lastText;
    QString out;
    out.reserve(text.size());
    bool leading = true;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool edgeBlank = isBlank(c) && (leading || i > lastText);
        if (!isBlank(c))
            leading = false;
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (edgeBlank || (isName && (c == u'=' || (i == 0 && (c == u'[' || c == u';' || c == u'#')))))
            out += QStringLiteral("\\") + QString(c);
        else
            out += c;
    }
    return out;
}

// Unescapes text[from, to); an unknown escape keeps its backslash, so hand-written paths
// such as C:\Temp read as written.
QString unescaped(const QString &text, qsizetype from, qsizetype to) {
    QString out;
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = text[i];
        if (c == u'\\' && i + 1 < to) {
            const QChar n = text[i + 1];
            if (n == u'n') {
                out += u'\n';
                ++i;
                continue;
            }
            if (n == u'r') {
                out += u'\r';
                ++i;
                continue;
            }
            if (n == u'\\' || n == u'=' || n == u'[' || n == u';' || n == u'#' || n == u' ' || n == u'\t') {
                out += n;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

AppError malformed(const QString &path, int line) {
    return AppError(QStringLiteral("The settings file %1 is damaged at line %2").arg(path).arg(line));
}

bool isEscaped(const QString &line, qsizetype i) {
    qsizetype backslashes = 0;
    while (i - backslashes - 1 >= 0 && line[i - backslashes - 1] == u'\\')
        ++backslashes;
    return backslashes % 2 == 1;
}

// Narrows [from, to) of `line` to the text without blanks around it.
void trimBlanks(const QString &line, qsizetype &from, qsizetype &to) {
    while (from < to && isBlank(line[from]))
        ++from;
    while (to > from && isBlank(line[to - 1]) && !isEscaped(line, to - 1))
        --to;
}

// Parses the file's text; throws for a damaged line.
Document parseDocument(const QString &path, const QByteArray &bytes) {
    const QString text = QString::fromUtf8(bytes);
    Document doc;
    qsizetype lineStart = 0;
    int lineNumber = 0;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0)
            lineEnd = text.size();
        ++lineNumber;
        QString line = text.mid(lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']') || trimmed.size() < 3)
                throw malformed(path, lineNumber);
            doc.append({normalKey(trimmed.mid(1, trimmed.size() - 2).trimmed()), {}});
            continue;
        }
        qsizetype eq = -1;
        for (qsizetype i = 0; i < line.size(); ++i) {
            if (line[i] == u'\\') {
                ++i;
                continue;
            }
            if (line[i] == u'=') {
                eq = i;
                break;
            }
        }
        if (doc.isEmpty() || eq < 0)
            throw malformed(path, lineNumber);
        qsizetype nameFrom = 0, nameTo = eq;
        trimBlanks(line, nameFrom, nameTo);
        qsizetype valueFrom = eq + 1, valueTo = line.size();
        trimBlanks(line, valueFrom, valueTo);
        doc.last().values.append({unescaped(line, nameFrom, nameTo), unescaped(line, valueFrom, valueTo)});
    }
    return doc;
}

// Reads and parses the file; a missing file is an empty document. The file must be a
// regular file of at most kMaxSettingsFileBytes.
Document readDocument(const QString &path) {
    const RegularFileRead r = ReadRegularFile(path, SettingsStore::kMaxSettingsFileBytes);
    // A file that is not there (also below a path that is no folder) is an empty store.
    if (r.error == ENOENT || r.error == ENOTDIR)
        return {};
    if (r.tooLarge)
        throw AppError(QStringLiteral("The settings file %1 is too large: more than %2 MB")
                           .arg(path)
                           .arg(SettingsStore::kMaxSettingsFileBytes / (1024 * 1024)));
    if (r.reason == QLatin1String(kNotARegularFile))
        throw AppError(QStringLiteral("The settings file %1 is not a regular file").arg(path));
    if (!r.ok())
        throw AppError(r.reason);
    return parseDocument(path, r.bytes);
}

// The file's text: the keys that hold values, each with its values. A key without values
// is not written (see SettingsStore::store).
QByteArray documentText(const Document &doc) {
    QString text;
    for (const Section &s : doc) {
        if (s.values.isEmpty())
            continue;
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + s.key + QStringLiteral("]\n");
        for (const Value &v : s.values)
            text += escaped(v.name, true) + u'=' + escaped(v.text, false) + u'\n';
    }
    return text.toUtf8();
}

void writeDocument(const QString &path, const QByteArray &bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    QDir().mkpath(dir);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw AppError(why);
    }
    if (!file.commit())
        throw AppError(file.errorString());
}

// Whether the file could be made: the nearest folder above it that exists can be written.
bool creatable(const QString &path) {
    QFileInfo folder(QFileInfo(path).absolutePath());
    while (!folder.exists() && !folder.isRoot() && folder.absoluteFilePath() != folder.absolutePath())
        folder = QFileInfo(folder.absolutePath());
    return folder.isDir() && folder.isWritable();
}

// Whether the file can be written: as it is, or made where it is missing (a store that
// holds keys without values only has no file yet).
bool writable(const QString &path) {
    const QFileInfo info(path);
    if (!info.exists())
        return creatable(path);
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

// The file's identity: a change of any of these means it was written since it was read.
struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec modified{};
    bool operator==(const FileStamp &o) const {
        return device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

// A missing file has a stamp of its own (size -1), so that what was kept of it in memory
// lasts while it stays missing; anything else that is no regular file has none.
std::optional<FileStamp> stampOf(const QString &path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT ? std::optional<FileStamp>(FileStamp{}) : std::nullopt;
    if (!S_ISREG(st.st_mode))
        return std::nullopt;
    return FileStamp{st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

}  // namespace

// The last reading of the file, kept while the file is unchanged on disk.
struct SettingsStore::Cache {
    std::optional<FileStamp> stamp;
    Document doc;
    QString error;  // the reading failed with this text
};

SettingsStore::SettingsStore(QString filePath)
    : m_path(std::move(filePath)), m_cache(std::make_shared<Cache>()) {}

SettingsStore::Document SettingsStore::document() const {
    Cache &c = *m_cache;
    const std::optional<FileStamp> now = stampOf(m_path);
    if (!now || !c.stamp || !(*now == *c.stamp)) {
        c.stamp.reset();
        c.error.clear();
        c.doc.clear();
        try {
            c.doc = readDocument(m_path);
        } catch (const AppError &e) {
            c.error = e.message();
        }
        // A file that changed while it was read is read again next time.
        if (now && now == stampOf(m_path))
            c.stamp = now;
    }
    if (!c.error.isEmpty())
        throw AppError(c.error);
    return c.doc;
}

void SettingsStore::store(const Document &doc) const {
    m_cache->stamp.reset();
    const QByteArray bytes = documentText(doc);
    if (bytes.isEmpty() && !QFileInfo::exists(m_path)) {
        // Only keys without values: nothing goes to disk, but they could.
        if (!creatable(m_path))
            throw AppError(systemText(EACCES));
    } else {
        writeDocument(m_path, bytes);
    }
    m_cache->doc = doc;
    m_cache->error.clear();
    m_cache->stamp = stampOf(m_path);
}

bool SettingsStore::openKeyFullAccess(const QString &keyPath) const {
    try {
        return keyExists(document(), normalKey(keyPath)) && writable(m_path);
    } catch (const AppError &) {
        return false;
    }
}

bool SettingsStore::createKey(const QString &keyPath) const {
    try {
        Document doc = document();
        const QString key = normalKey(keyPath);
        if (keyExists(doc, key))
            return writable(m_path);
        doc.append({key, {}});
        store(doc);
        return true;
    } catch (const AppError &) {
        return false;
    }
}

QString SettingsStore::readValue(const QString &keyPath, const QString &name) const {
    Document doc = document();
    const QString key = normalKey(keyPath);
    if (!keyExists(doc, key))
        throw AppError(systemText(ENOENT));
    if (const Section *s = findSection(doc, key)) {
        for (const Value &v : s->values)
            if (v.name.compare(name, Qt::CaseInsensitive) == 0)
                return v.text;
    }
    return {};
}

void SettingsStore::writeValue(const QString &keyPath, const QString &name, const QString &value) const {
    Document doc = document();
    const QString key = normalKey(keyPath);
    Section *s = findSection(doc, key);
    if (!s) {
        doc.append({key, {}});
        s = &doc.last();
    }
    bool replaced = false;
    for (Value &v : s->values) {
        if (v.name.compare(name, Qt::CaseInsensitive) == 0) {
            v.text = value;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        s->values.append({name, value});
    store(doc);
}

bool SettingsStore::deleteKey(const QString &keyPath) const {
    Document doc = document();
    const QString key = normalKey(keyPath);
    const qsizetype removed = doc.removeIf([&](const Section &s) { return sameKey(s.key, key) || isUnder(s.key, key); });
    if (removed == 0)
        return false;
    if (doc.isEmpty()) {
        m_cache->stamp.reset();
        QFile file(m_path);
        if (!file.remove())
            throw AppError(file.errorString());
        return true;
    }
    store(doc);
    return true;
}

QString GetRegistryData(const SettingsStore &store, const QString &keyPath, const QString &valueName) {
    return store.readValue(keyPath, valueName);
}

void SetRegistryData(const SettingsStore &store, const QString &keyPath, const QString &valueName,
                     const QString &value) {
    store.writeValue(keyPath, valueName, value);
}
