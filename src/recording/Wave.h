// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TMMWave: the wave object. It writes recordings as RIFF WAVE files and reads any WAVE file
// for its format, sizes and audio.
//
// A recording's layout: "RIFF" (file size - 8) "WAVE"; "fmt " of 16 bytes for PCM, else
// 18 + cbSize bytes (padded to even); "data" with the audio and a pad byte when the audio is
// odd; for formats other than PCM a "fact" chunk with the sample count; then a "LIST"/"INFO"
// chunk with the INFO items that have text. While a recording grows, its RIFF and data sizes
// are kept true on disk: the write buffer is flushed and both sizes rewritten after every
// kSizeRefreshSeconds of audio written and whenever refreshSizes() is called (the file
// component calls it at the end of every burst). A recording cut off by a crash, a kill or
// a power cut is then a valid WAVE file that any reader takes up to within those seconds.
// Close writes the final sizes and the closing chunks as before; the closed file does not
// depend on when the sizes were refreshed.
//
// UI thread only. Errors are thrown as AppError with the texts below.
#include "platform/WaveFormat.h"
#include "recording/Riff.h"
#include "recording/WaveReader.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <array>

enum class WaveTimeFormat { Milliseconds, Bytes, Samples };

class TMMWave {
public:
    static constexpr int kMinIOBufferSize = 8192;
    static constexpr int kDefaultIOBufferSize = 32768;
    // A RIFF file cannot be larger than this: its sizes are 32-bit and count from byte 8.
    static constexpr qint64 kMaxFileSize = 0xffffffffLL + 8;
    // Seconds of audio (at the format's byte rate) after which the sizes on disk are
    // brought up to date while recording.
    static constexpr int kSizeRefreshSeconds = 2;

    TMMWave();
    ~TMMWave();  // finalises an open recording
    TMMWave(const TMMWave &) = delete;
    TMMWave &operator=(const TMMWave &) = delete;

    // --- Naming and reading ---------------------------------------------------------
    // The name is expanded to an absolute path. The current name with an unchanged file
    // size does nothing. An empty name closes and forgets the current file. An existing
    // file is read for its format and sizes; a missing one is only remembered (an error
    // when FileMustExist is set). An existing file that is no readable WAVE file throws
    // "Invalid wave file..." ("Error reading wave file" when the previous file was a
    // readable WAVE file) and leaves the wave as it was. An open recording is finalised
    // before another name is taken.
    void setFileName(const QString &name);
    QString fileName() const { return m_fileName; }
    bool fileMustExist() const { return m_fileMustExist; }
    void setFileMustExist(bool on) { m_fileMustExist = on; }
    WaveTimeFormat timeFormat() const { return m_timeFormat; }
    void setTimeFormat(WaveTimeFormat f) { m_timeFormat = f; }

    // --- Writing --------------------------------------------------------------------
    // Replaces any regular file of that name with a new recording whose header has zero
    // sizes. Throws "Unable to create wave file" (nothing is left on disk; a FIFO, a device
    // or a folder of that name is left as it is) or "Unable to setup file IO buffer". A
    // recording open in this wave is finalised first.
    void create(const QString &name, const WaveFormat &format);
    bool isOpen() const { return m_file.isOpen(); }

    // Bytes of the write buffer; raised to at least 8192, applied to an open file at once.
    void setIOBufferSize(int bytes);
    int ioBufferSize() const { return m_ioBufferSize; }

    // Stores the text of an INFO item, written at close when not empty. Throws
    // "InfoChunk <id> not found" for an id the wave does not know; does nothing when no
    // recording is open.
    void setInfo(const QByteArray &id, const QString &text);
    // The text of an INFO item (of the recording or of the file read); empty when unknown.
    QString info(const QByteArray &id) const;

    // Appends audio. Returns count, 0 when the write fails (disk full, I/O error, or the
    // file would pass the 4 GiB limit of RIFF sizes), -1 when no recording is open. After a
    // failure every further write returns 0: the file keeps what reached it.
    qint64 write(const char *data, qint64 count);
    qint64 write(const QByteArray &bytes) { return write(bytes.constData(), bytes.size()); }

    // Flushes the write buffer and writes the RIFF and data sizes of the audio on disk into
    // the header of the open recording, leaving the write position where it was. False
    // when no recording is open or a write failed (further writes then fail too).
    bool refreshSizes();
    // The system's words for the first failed write of the open or last recording; empty
    // when none failed.
    QString writeError() const { return m_writeError; }

    // Finalises and closes an open recording: true sizes (of the audio that is really on
    // disk), pad byte, "fact", "LIST", RIFF size. A failing step leaves the rest undone;
    // the reader still finds the audio. Does nothing when no recording is open.
    void close();

    // --- Values ---------------------------------------------------------------------
    const WaveFormat &format() const { return m_format; }
    qint64 fileSize() const { return m_fileSize; }       // known after reading or close
    qint64 dataSize() const { return m_dataSize; }       // audio bytes written or found
    qint64 dataOffset() const { return m_dataOffset; }   // file offset of the audio
    qint64 sampleCount() const { return m_sampleCount; } // samples written or found
    bool isEmpty() const { return m_dataSize == 0; }
    // True while the wave describes a readable WAVE file (read, written or being written).
    bool isValid() const { return m_valid; }
    QByteArray disp() const { return m_disp; }
    // Length of the audio, and the write position (the end of the audio written), in the
    // time format.
    qint64 length() const { return inTimeFormat(m_sampleCount, m_dataSize); }
    qint64 position() const { return length(); }

    // --- Reading audio --------------------------------------------------------------
    // Copies up to maxBytes of audio from byte `offset` of the audio (not of the file).
    // Returns the count, 0 at the end of the audio, -1 when there is no readable file.
    // Whole blocks: use offsets and counts that are multiples of the block align.
    qint64 readData(qint64 offset, char *dst, qint64 maxBytes);
    QByteArray readData(qint64 offset, qint64 maxBytes);

private:
    qint64 inTimeFormat(qint64 samples, qint64 bytes) const;
    void forget();
    bool flushBuffer();
    void noteWriteError();
    qint64 infoListSize() const;
    QByteArray infoListChunk() const;
    qint64 finalFileSize(qint64 dataBytes) const;
    void finalise();

    QString m_fileName;
    bool m_fileMustExist = false;
    WaveTimeFormat m_timeFormat = WaveTimeFormat::Milliseconds;
    int m_ioBufferSize = kDefaultIOBufferSize;
    bool m_valid = false;
    qint64 m_knownSize = -1;  // file size when the name was last taken; -1: no file

    WaveFormat m_format;
    qint64 m_fileSize = 0;
    qint64 m_dataOffset = 0;
    qint64 m_dataSize = 0;
    qint64 m_sampleCount = 0;
    std::array<QString, riff::kInfoIds.size()> m_info;
    QByteArray m_disp;

    QFile m_file;    // the recording being written
    QByteArray m_buffer;
    qint64 m_dataHeaderPos = 0;
    bool m_writeFailed = false;
    QString m_writeError;
    qint64 m_sizesShownFor = 0;  // m_dataSize when the sizes on disk were last refreshed

    QFile m_reader;  // opened when audio is read
};

// The header of a wave file with zero sizes: "RIFF" 0 "WAVE", the "fmt " chunk, "data" 0. The
// RIFF size is at offset 4, the data size in the last four bytes.
QByteArray WaveHeaderBytes(const WaveFormat &format);
