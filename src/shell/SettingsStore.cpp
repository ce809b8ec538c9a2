#include "shell/SettingsStore.h"

#include "platform/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <cerrno>
#include <cstring>

QString SettingsFilePath() {
    const QString named = qEnvironmentVariable("SENTREL_SETTINGS");
    if (!named.isEmpty())
        return named;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Sentrel/Sentrel.ini");
}

namespace {

struct Value {
    QString name;
    QString text;
};

struct Section {
    QString key;  // "Software\Sentrel": no leading or trailing backslash
    QList<Value> values;
};

using Document = QList<Section>;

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
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\')
            out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else if (isName && (c == u'=' || (i == 0 && (c == u'[' || c == u';' || c == u'#' || c == u' '))))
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
            if (n == u'\\' || n == u'=' || n == u'[' || n == u';' || n == u'#' || n == u' ') {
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

// Reads and parses the file; a missing file is an empty document.
Document readDocument(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path) && file.error() == QFileDevice::OpenError)
            return {};
        throw AppError(file.errorString());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw AppError(file.errorString());
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    Document doc;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        QString line = lines[n];
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(u';') || trimmed.startsWith(u'#'))
            continue;
        if (trimmed.startsWith(u'[')) {
            if (!trimmed.endsWith(u']') || trimmed.size() < 3)
                throw malformed(path, int(n + 1));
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
            throw malformed(path, int(n + 1));
        qsizetype start = 0;
        while (start < eq && line[start].isSpace())
            ++start;
        qsizetype end = eq;
        while (end > start && line[end - 1].isSpace() && !(end >= 2 && line[end - 2] == u'\\'))
            --end;
        doc.last().values.append({unescaped(line, start, end), unescaped(line, eq + 1, line.size())});
    }
    return doc;
}

void writeDocument(const QString &path, const Document &doc) {
    QString text;
    for (const Section &s : doc) {
        if (!text.isEmpty())
            text += u'\n';
        text += u'[' + s.key + QStringLiteral("]\n");
        for (const Value &v : s.values)
            text += escaped(v.name, true) + u'=' + escaped(v.text, false) + u'\n';
    }
    const QString dir = QFileInfo(path).absolutePath();
    QDir().mkpath(dir);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(file.errorString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw AppError(why);
    }
    if (!file.commit())
        throw AppError(file.errorString());
}

bool writable(const QString &path) {
    const QFileInfo info(path);
    return info.isWritable() && QFileInfo(info.absolutePath()).isWritable();
}

}  // namespace

bool SettingsStore::openKeyFullAccess(const QString &keyPath) const {
    try {
        return keyExists(readDocument(m_path), normalKey(keyPath)) && writable(m_path);
    } catch (const AppError &) {
        return false;
    }
}

bool SettingsStore::createKey(const QString &keyPath) const {
    try {
        Document doc = readDocument(m_path);
        const QString key = normalKey(keyPath);
        if (keyExists(doc, key))
            return writable(m_path);
        doc.append({key, {}});
        writeDocument(m_path, doc);
        return true;
    } catch (const AppError &) {
        return false;
    }
}

QString SettingsStore::readValue(const QString &keyPath, const QString &name) const {
    Document doc = readDocument(m_path);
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
    Document doc = readDocument(m_path);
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
    writeDocument(m_path, doc);
}

bool SettingsStore::deleteKey(const QString &keyPath) const {
    Document doc = readDocument(m_path);
    const QString key = normalKey(keyPath);
    const qsizetype removed = doc.removeIf([&](const Section &s) { return sameKey(s.key, key) || isUnder(s.key, key); });
    if (removed == 0)
        return false;
    if (doc.isEmpty()) {
        QFile file(m_path);
        if (!file.remove())
            throw AppError(file.errorString());
        return true;
    }
    writeDocument(m_path, doc);
    return true;
}

QString GetRegistryData(const SettingsStore &store, const QString &keyPath, const QString &valueName) {
    return store.readValue(keyPath, valueName);
}

void SetRegistryData(const SettingsStore &store, const QString &keyPath, const QString &valueName,
                     const QString &value) {
    store.writeValue(keyPath, valueName, value);
}
