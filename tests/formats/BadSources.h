// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Files that users hand the programs and that must be refused, and what a folder holds, for
// the tests of conversion and of sentrel-vox. Header-only, Qt Core only.
#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QString>
#include <random>
#include <sys/stat.h>

namespace badsources {

inline void putU16(QByteArray &b, quint16 v) {
    b.append(char(v & 0xff)).append(char(v >> 8));
}
inline void putU32(QByteArray &b, quint32 v) {
    putU16(b, quint16(v & 0xffff));
    putU16(b, quint16(v >> 16));
}

struct Record {
    quint16 tag = 1;
    quint16 channels = 1;
    quint32 rate = 8000;
    quint32 byteRate = 8000;
    quint16 blockAlign = 1;
    quint16 bits = 8;
    QByteArray extra;  // written with its cbSize for tags other than 1
};

// A finished WAVE file: "fmt " with the record as given, "data" with `audio`.
inline bool writeWave(const QString &path, const Record &r, const QByteArray &audio) {
    QByteArray fmt;
    putU16(fmt, r.tag);
    putU16(fmt, r.channels);
    putU32(fmt, r.rate);
    putU32(fmt, r.byteRate);
    putU16(fmt, r.blockAlign);
    putU16(fmt, r.bits);
    if (r.tag != 1) {
        putU16(fmt, quint16(r.extra.size()));
        fmt.append(r.extra);
    }
    if (fmt.size() & 1)
        fmt.append('\0');
    QByteArray file("RIFF");
    putU32(file, quint32(4 + 8 + fmt.size() + 8 + audio.size() + (audio.size() & 1)));
    file.append("WAVEfmt ");
    putU32(file, quint32(fmt.size()));
    file.append(fmt);
    file.append("data");
    putU32(file, quint32(audio.size()));
    file.append(audio);
    if (audio.size() & 1)
        file.append('\0');
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(file) == file.size();
}

// Bytes that no codec makes sense of, always the same ones.
inline QByteArray noise(qsizetype n, unsigned seed = 20261216) {
    std::mt19937 gen(seed);
    QByteArray b(n, Qt::Uninitialized);
    for (char &c : b)
        c = char(gen() & 0xff);
    return b;
}

// A valid MPEG Layer-3 record (8 kHz mono, 8 kbit/s) over 5,000 random bytes.
inline bool writeMp3Garbage(const QString &path) {
    Record r;
    r.tag = 0x0055;
    r.rate = 8000;
    r.byteRate = 1000;
    r.blockAlign = 1;
    r.bits = 0;
    putU16(r.extra, 1);     // wID: MPEG
    putU32(r.extra, 2);     // fdwFlags: padding off
    putU16(r.extra, 144);   // nBlockSize
    putU16(r.extra, 1);     // nFramesPerBlock
    putU16(r.extra, 1393);  // nCodecDelay
    return writeWave(path, r, noise(5000));
}

// 8-bit mono PCM of 12 KB of a tone-like ramp, declaring `rate` Hz.
inline bool writePcmAtRate(const QString &path, quint32 rate) {
    Record r;
    r.rate = rate;
    r.byteRate = rate;
    QByteArray audio(12000, Qt::Uninitialized);
    for (qsizetype i = 0; i < audio.size(); ++i)
        audio[i] = char(128 + ((i % 40) < 20 ? 60 : -60));
    return writeWave(path, r, audio);
}

// Mono PCM of `bits` bits per sample (in whole bytes per sample, rounded up), 8 kHz.
inline bool writePcmOfWidth(const QString &path, quint16 bits) {
    Record r;
    r.bits = bits;
    r.blockAlign = quint16((bits + 7) / 8);
    r.byteRate = 8000u * r.blockAlign;
    return writeWave(path, r, QByteArray(8000 * r.blockAlign, '\0'));
}

inline bool makeFifo(const QString &path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

inline bool isFifo(const QString &path) {
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode);
}

// What a folder holds, name by name: a regular file by its checksum, a FIFO, a symbolic
// link by its target, a folder. Never opens anything but regular files.
inline QMap<QString, QString> folderState(const QString &folder) {
    QMap<QString, QString> state;
    const QDir dir(folder);
    for (const QString &name :
         dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) {
            state[name] = QStringLiteral("gone");
        } else if (S_ISREG(st.st_mode)) {
            QFile f(path);
            QCryptographicHash h(QCryptographicHash::Sha256);
            if (f.open(QIODevice::ReadOnly))
                h.addData(&f);
            state[name] = QStringLiteral("file ") + QString::fromLatin1(h.result().toHex());
        } else if (S_ISFIFO(st.st_mode)) {
            state[name] = QStringLiteral("fifo");
        } else if (S_ISLNK(st.st_mode)) {
            state[name] = QStringLiteral("link ") + QFile::symLinkTarget(path);
        } else if (S_ISDIR(st.st_mode)) {
            state[name] = QStringLiteral("folder");
        } else {
            state[name] = QStringLiteral("other");
        }
    }
    return state;
}

}  // namespace badsources
