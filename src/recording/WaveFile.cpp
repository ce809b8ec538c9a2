// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/WaveFile.h"

#include "platform/DiskSpace.h"

// Gates captured sound into one wave file and gives every end of a recording the same closing
// path. Buffers and pre-roll both go through append, which checks free space, writes, and closes
// the component when either step fails. Stopping leaves the file open, so a later start continues
// it.
TMMWaveFile::TMMWaveFile(const DiskSpace &disk) : m_disk(disk) {}

void TMMWaveFile::open(const WaveFormat &format) {
    if (m_opened || m_wave.fileName().isEmpty())
        return;
    m_wave.create(m_wave.fileName(), format);
    // Set only after create returns: if it throws, the component stays closed and start() does
    // nothing.
    m_opened = true;
    m_freeRead = -1;
}

void TMMWaveFile::setEnabled(bool on) {
    const bool burstEnds = m_enabled && !on;
    m_enabled = on;
    // A failed refresh fails the next write too, which closes the recording as on a full disk.
    if (burstEnds && m_wave.isOpen())
        m_wave.refreshSizes();
}

void TMMWaveFile::start() {
    if (m_opened)
        m_started = true;
}

bool TMMWaveFile::roomFor(qint64 count) {
    // With a 32768-byte write buffer, 4096 bytes of sound need 32768 + 4096 + 10240 = 47104 bytes
    // free.
    const qint64 needed = bytesNeededFor(count);
    if (FreeSpaceReuse.count() > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (m_freeRead >= 0 && now - m_readAt < FreeSpaceReuse
            && m_freeRead - m_writtenSinceRead - needed >= kReuseMargin)
            return true;
        m_readAt = now;
    }
    const qint64 free = m_disk.freeBytes(m_wave.fileName());
    m_freeRead = free;
    m_writtenSinceRead = 0;
    return free >= 0 && free >= needed;
}

void TMMWaveFile::BufferReady(const QByteArray &buffer) {
    append(buffer);
    if (Output)
        Output(buffer);
}

void TMMWaveFile::writeAhead(const QByteArray &sound) {
    append(sound);
}

void TMMWaveFile::append(const QByteArray &sound) {
    const qint64 count = sound.size();
    if (m_started && m_enabled && m_wave.isOpen() && count > 0) {
        if (!roomFor(count))
            closeFor(CloseCause::NoRoom);
        else if (m_wave.write(sound) <= 0)
            closeFor(CloseCause::WriteFailed);
        else
            m_writtenSinceRead += count;
    }
}

void TMMWaveFile::stop() { m_started = false; }

void TMMWaveFile::close() {
    closeFor(CloseCause::Closed);
}

void TMMWaveFile::closeFor(CloseCause cause) {
    if (!m_opened)
        return;
    m_closeCause = cause;
    m_started = false;
    if (m_wave.isEmpty()) {
        static constexpr char kSilence[4] = {0, 0, 0, 0};
        m_wave.write(kSilence, sizeof kSilence);
    }
    m_wave.close();
    // Cleared before OnClose runs, so a handler calling close() returns at once and one calling
    // open() can begin a new recording.
    m_opened = false;
    if (OnClose)
        OnClose();
}
