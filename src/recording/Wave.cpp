// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/Wave.h"

#include "platform/AppError.h"
#include "recording/WaveUnits.h"
#include "shell/NumberText.h"
#include "shell/RegularFile.h"

#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <unistd.h>
#include <new>

namespace {

const char *const kInvalidWave = "Invalid wave file...";
const char *const kErrorReading = "Error reading wave file";
const char *const kUnableToCreate = "Unable to create wave file";
const char *const kUnableToSetupBuffer = "Unable to setup file IO buffer";

QString expand(const QString &name) {
    return name.isEmpty() ? QString() : QFileInfo(name).absoluteFilePath();
}


bool writeAll(QFile &file, const QByteArray &bytes) {
    return file.write(bytes) == bytes.size();
}

// Writes a size field in place without moving the file's position, so appends go on where
// they were.
bool putU32At(QFile &file, qint64 pos, qint64 value) {
    QByteArray b;
    riff::putU32(b, static_cast<uint32_t>(value));
    qint64 done = 0;
    while (done < b.size()) {
        const ssize_t n = ::pwrite(file.handle(), b.constData() + done, size_t(b.size() - done), pos + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

bool writeU32At(QFile &file, qint64 pos, qint64 value) {
    QByteArray b;
    riff::putU32(b, static_cast<uint32_t>(value));
    return file.seek(pos) && writeAll(file, b);
}

}  // namespace

QByteArray WaveHeaderBytes(const WaveFormat &f) {
    QByteArray h;
    h.append("RIFF", 4);
    riff::putU32(h, 0);
    h.append("WAVE", 4);
    h.append("fmt ", 4);
    const uint32_t fmtSize = f.isPcm() ? 16u : 18u + f.cbSize();
    riff::putU32(h, fmtSize);
    riff::putU16(h, f.formatTag);
    riff::putU16(h, f.channels);
    riff::putU32(h, f.samplesPerSec);
    riff::putU32(h, f.avgBytesPerSec);
    riff::putU16(h, f.blockAlign);
    riff::putU16(h, f.bitsPerSample);
    if (!f.isPcm()) {
        riff::putU16(h, f.cbSize());
        h.append(f.extra);
        if (fmtSize & 1)
            h.append('\0');
    }
    h.append("data", 4);
    riff::putU32(h, 0);
    return h;
}

TMMWave::TMMWave() = default;

TMMWave::~TMMWave() { close(); }

qint64 TMMWave::inTimeFormat(qint64 samples, qint64 bytes) const {
    switch (m_timeFormat) {
    case WaveTimeFormat::Bytes:
        return bytes;
    case WaveTimeFormat::Samples:
        return samples;
    case WaveTimeFormat::Milliseconds:
        break;
    }
    return waveunits::samplesToMs(samples, m_format);
}

void TMMWave::forget() {
    m_reader.close();
    m_valid = false;
    m_knownSize = -1;
    m_format = WaveFormat{};
    m_fileSize = 0;
    m_dataOffset = 0;
    m_dataSize = 0;
    m_sampleCount = 0;
    m_info = {};
    m_disp.clear();
}

void TMMWave::setFileName(const QString &name) {
    const QString path = expand(name);
    if (!path.isEmpty() && path == m_fileName) {
        if (isOpen())
            return;
        const QFileInfo fi(path);
        const qint64 size = fi.exists() ? fi.size() : -1;
        if (size == m_knownSize)
            return;
    }
    close();
    if (path.isEmpty()) {
        forget();
        m_fileName.clear();
        return;
    }
    const QFileInfo fi(path);
    if (!fi.exists()) {
        if (m_fileMustExist)
            throw AppError(QString::fromLatin1(kInvalidWave));
        forget();
        m_fileName = path;
        return;
    }
    QFile file;
    std::optional<WaveInfo> wave;
    // Only a regular file is read: a FIFO or a device named as a recording is refused at
    // once instead of being waited on or read without end.
    if (OpenRegularFile(file, path, QIODevice::ReadOnly).isEmpty())
        wave = readWaveInfo(file);
    if (!wave)
        throw AppError(QString::fromLatin1(m_valid ? kErrorReading : kInvalidWave));
    forget();
    m_fileName = path;
    m_valid = true;
    m_knownSize = wave->fileSize;
    m_format = wave->format;
    m_fileSize = wave->fileSize;
    m_dataOffset = wave->dataOffset;
    m_dataSize = wave->dataSize;
    m_sampleCount = wave->sampleCount;
    m_info = wave->info;
    m_disp = wave->disp;
}

void TMMWave::create(const QString &name, const WaveFormat &format) {
    close();
    const QString path = expand(name);
    const auto fail = [this, &path](const char *text) {
        m_file.close();
        if (!path.isEmpty())
            QFile::remove(path);
        throw AppError(QString::fromLatin1(text));
    };
    if (path.isEmpty() || format.extra.size() > 0xffff || QFileInfo(path).isDir())
        throw AppError(QString::fromLatin1(kUnableToCreate));
    // Replace, never append: the old file goes first. Only a regular file is replaced.
    if (!ReplaceableOutput(path).isEmpty())
        throw AppError(QString::fromLatin1(kUnableToCreate));
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw AppError(QString::fromLatin1(kUnableToCreate));

    forget();
    m_fileName = path;
    if (!OpenRegularFile(m_file, path, QIODevice::ReadWrite | QIODevice::Truncate | QIODevice::Unbuffered)
             .isEmpty())
        fail(kUnableToCreate);
    const QByteArray header = WaveHeaderBytes(format);
    if (!writeAll(m_file, header))
        fail(kUnableToCreate);
    try {
        m_buffer.clear();
        m_buffer.reserve(m_ioBufferSize);
    } catch (const std::bad_alloc &) {
        fail(kUnableToSetupBuffer);
    }
    m_format = format;
    m_dataHeaderPos = header.size() - 8;
    m_dataOffset = header.size();
    m_writeFailed = false;
    m_writeError.clear();
    m_sizesShownFor = 0;
    m_valid = true;
}

void TMMWave::setIOBufferSize(int bytes) {
    m_ioBufferSize = std::max(bytes, kMinIOBufferSize);
    if (!isOpen())
        return;
    if (m_buffer.size() > m_ioBufferSize && !flushBuffer())
        m_writeFailed = true;
    try {
        m_buffer.reserve(m_ioBufferSize);
    } catch (const std::bad_alloc &) {
        throw AppError(QString::fromLatin1(kUnableToSetupBuffer));
    }
}

void TMMWave::setInfo(const QByteArray &id, const QString &text) {
    const int index = riff::infoIndex(id);
    if (index < 0)
        throw AppError(QStringLiteral("InfoChunk %1 not found").arg(QString::fromLatin1(id)));
    if (!isOpen())
        return;
    m_info[index] = text;
}

QString TMMWave::info(const QByteArray &id) const {
    const int index = riff::infoIndex(id);
    return index < 0 ? QString() : m_info[index];
}

QByteArray TMMWave::infoListChunk() const {
    QByteArray items;
    for (size_t i = 0; i < m_info.size(); ++i) {
        if (m_info[i].isEmpty())
            continue;
        const QByteArray text = m_info[i].toUtf8() + '\0';
        items.append(riff::kInfoIds[i], 4);
        riff::putU32(items, static_cast<uint32_t>(text.size()));
        items.append(text);
        if (text.size() & 1)
            items.append('\0');
    }
    if (items.isEmpty())
        return {};
    QByteArray list("LIST", 4);
    riff::putU32(list, static_cast<uint32_t>(items.size() + 4));
    list.append("INFO", 4);
    list.append(items);
    return list;
}

qint64 TMMWave::infoListSize() const {
    qint64 items = 0;
    for (const QString &text : m_info) {
        if (text.isEmpty())
            continue;
        const qint64 size = text.toUtf8().size() + 1;
        items += 8 + size + (size & 1);
    }
    return items == 0 ? 0 : 12 + items;
}

qint64 TMMWave::finalFileSize(qint64 dataBytes) const {
    return m_dataOffset + dataBytes + (dataBytes & 1) + (m_format.isPcm() ? 0 : 12) +
           infoListSize();
}

bool TMMWave::flushBuffer() {
    if (m_buffer.isEmpty())
        return true;
    const bool ok = writeAll(m_file, m_buffer);
    m_buffer.clear();
    if (!ok)
        noteWriteError();
    return ok;
}

void TMMWave::noteWriteError() {
    if (m_writeError.isEmpty())
        m_writeError = m_file.errorString();
}

qint64 TMMWave::write(const char *data, qint64 count) {
    if (!isOpen())
        return -1;
    if (count <= 0 || m_writeFailed)
        return 0;
    // Refuse what would make the finished file's sizes overflow: the recording then ends
    // as on a full disk, with every byte so far kept.
    if (finalFileSize(m_dataSize + count) > kMaxFileSize)
        return 0;
    if (m_buffer.size() + count > m_ioBufferSize && !flushBuffer()) {
        m_writeFailed = true;
        return 0;
    }
    if (count >= m_ioBufferSize) {
        if (m_file.write(data, count) != count) {
            noteWriteError();
            m_writeFailed = true;
            return 0;
        }
    } else {
        m_buffer.append(data, count);
    }
    m_dataSize += count;
    m_sampleCount = waveunits::bytesToSamples(m_dataSize, m_format);
    const qint64 refreshBytes = std::max<qint64>(m_format.avgBytesPerSec, 1) * kSizeRefreshSeconds;
    if (m_dataSize - m_sizesShownFor >= refreshBytes)
        refreshSizes();
    return count;
}

bool TMMWave::refreshSizes() {
    if (!isOpen() || m_writeFailed)
        return false;
    if (!flushBuffer()) {
        m_writeFailed = true;
        return false;
    }
    // The audio that is really on disk, in whole blocks; the file's end may hold a part of
    // a block that a reader would take for noise.
    qint64 onDisk = std::clamp<qint64>(m_file.size() - m_dataOffset, 0, m_dataSize);
    if (m_format.blockAlign > 1)
        onDisk -= onDisk % m_format.blockAlign;
    m_sizesShownFor = m_dataSize;
    // Data size first: a reader that finds the RIFF size true finds the data size true too.
    return putU32At(m_file, m_dataHeaderPos + 4, onDisk) && putU32At(m_file, 4, m_dataOffset + onDisk - 8);
}

void TMMWave::finalise() {
    // Flush. A failure does not stop the sizes being written: they are taken from what
    // is really in the file, so the header never claims audio the file lacks.
    if (!flushBuffer())
        m_writeFailed = true;
    qint64 onDisk = std::clamp<qint64>(m_file.size() - m_dataOffset, 0, m_dataSize);
    if (onDisk < m_dataSize && m_format.blockAlign > 1)
        onDisk -= onDisk % m_format.blockAlign;  // a block cut by the failure is no audio
    m_dataSize = onDisk;
    m_sampleCount = waveunits::bytesToSamples(m_dataSize, m_format);

    // Data size: rewritten in place, so it needs no new space on the drive.
    if (!writeU32At(m_file, m_dataHeaderPos + 4, m_dataSize))
        return;
    // 3.-5. Pad byte, "fact" (formats other than PCM) and "LIST"/"INFO" are appended. When
    // one cannot be, the partial piece is cut off and the RIFF size still tells the truth,
    // so the file stays a complete WAVE file holding every byte of audio.
    qint64 end = m_dataOffset + m_dataSize;
    const auto append = [this, &end](const QByteArray &piece) {
        if (piece.isEmpty())
            return true;
        if (m_file.seek(end) && writeAll(m_file, piece)) {
            end += piece.size();
            return true;
        }
        return false;
    };
    QByteArray fact;
    if (!m_format.isPcm()) {
        fact.append("fact", 4);
        riff::putU32(fact, 4);
        riff::putU32(fact, static_cast<uint32_t>(std::min<qint64>(m_sampleCount, 0xffffffffLL)));
    }
    const QByteArray list = infoListChunk();
    if (append(QByteArray(m_dataSize & 1, '\0')) && append(fact) && end + list.size() <= kMaxFileSize)
        append(list);
    // RIFF size and the file size.
    if (!m_file.resize(end) || !writeU32At(m_file, 4, end - 8))
        return;
    m_fileSize = end;
}

void TMMWave::close() {
    if (!isOpen())
        return;
    finalise();
    m_file.close();
    m_buffer = QByteArray();
    const QFileInfo fi(m_fileName);
    m_knownSize = fi.exists() ? fi.size() : -1;
    if (m_fileSize == 0)
        m_fileSize = std::max<qint64>(m_knownSize, 0);
}

qint64 TMMWave::readData(qint64 offset, char *dst, qint64 maxBytes) {
    if (!m_valid || isOpen() || offset < 0 || maxBytes < 0)
        return -1;
    const qint64 count = std::min(maxBytes, m_dataSize - offset);
    if (count <= 0)
        return 0;
    if (!m_reader.isOpen() && !OpenRegularFile(m_reader, m_fileName, QIODevice::ReadOnly).isEmpty())
        return -1;
    if (!m_reader.seek(m_dataOffset + offset))
        return -1;
    return m_reader.read(dst, count);
}

QByteArray TMMWave::readData(qint64 offset, qint64 maxBytes) {
    const qint64 count = ClampToInt32(std::min(maxBytes, m_dataSize - offset));
    QByteArray out(count, Qt::Uninitialized);
    const qint64 got = readData(offset, out.data(), count);
    out.resize(std::max<qint64>(got, 0));
    return out;
}
