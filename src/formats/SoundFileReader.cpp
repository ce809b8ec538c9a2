// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/SoundFileReader.h"

#include "formats/CodecStreams.h"
#include "formats/FfmpegSupport.h"
#include "recording/WaveReader.h"
#include "shell/RegularFile.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

using namespace ffmpeg;

namespace {

// Opens a sound file and hands it out piece by piece as PCM in the caller's layout. The
// constructor tries the WAV path first and, if openWave declines, rewinds the same open file and
// gives it to libavformat. From then on `wave` decides which path read() and progress() take. Both
// paths loop until they have output or reach the end, since an empty result tells the caller that
// the file is finished. Decoders and converters may hold samples back, so they are flushed once,
// with the last input, before `ended` is set.
constexpr qint64 kChunkBytes = 64 * 1024;

// Frees the context and everything it allocated, but leaves a custom I/O context alone; that one
// belongs to IoContextPtr.
struct FormatContextClose {
    void operator()(AVFormatContext *p) const { avformat_close_input(&p); }
};
using FormatContextPtr = std::unique_ptr<AVFormatContext, FormatContextClose>;

struct IoContextFree {
    void operator()(AVIOContext *p) const {
        // libavformat may have replaced the buffer since it was handed over, so the current
        // p->buffer is freed, not the original pointer. avio_context_free does not free it.
        if (p)
            av_freep(&p->buffer);
        avio_context_free(&p);
    }
};
using IoContextPtr = std::unique_ptr<AVIOContext, IoContextFree>;

// libavformat reads the file that this reader opened and checked, never a path of its own:
// what it reads is the regular file that was looked at.
int readFromFile(void *opaque, uint8_t *buf, int size) {
    auto *file = static_cast<QFile *>(opaque);
    const qint64 n = file->read(reinterpret_cast<char *>(buf), size);
    if (n < 0)
        return AVERROR(EIO);
    // A read callback must signal the end with AVERROR_EOF, not with 0. The cast fits because n is
    // at most `size`.
    return n == 0 ? AVERROR_EOF : int(n);
}

int64_t seekInFile(void *opaque, int64_t offset, int whence) {
    auto *file = static_cast<QFile *>(opaque);
    qint64 to = offset;
    // AVSEEK_FORCE is a flag that may be combined with the mode, so it is masked off before the
    // comparison.
    switch (whence & ~AVSEEK_FORCE) {
    // This is a question about the size, not a move; the file position stays as it is.
    case AVSEEK_SIZE:
        return file->size();
    case SEEK_SET:
        break;
    case SEEK_CUR:
        to = file->pos() + offset;
        break;
    case SEEK_END:
        to = file->size() + offset;
        break;
    default:
        return AVERROR(EINVAL);
    }
    return to >= 0 && file->seek(to) ? to : AVERROR(EIO);
}

QString ffmpegText(int err) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(err, buf, sizeof buf);
    return QString::fromLocal8Bit(buf);
}

// 16-bit signed to 8-bit unsigned as libswresample does it: the high byte, offset by 128.
QByteArray s16ToU8(const QByteArray &s16) {
    QByteArray out(s16.size() / 2, Qt::Uninitialized);
    const auto *src = reinterpret_cast<const uchar *>(s16.constData());
    auto *dst = reinterpret_cast<uchar *>(out.data());
    // The high byte is the second of each little-endian pair. Silence 0x0000 gives 128, 0x7FFF
    // gives 255, and 0x8000 gives 256, which the mask turns into 0.
    for (qsizetype i = 0; i < out.size(); ++i)
        dst[i] = uchar((src[2 * i + 1] + 128) & 0xFF);
    return out;
}

}  // namespace

struct SoundFileReader::Impl {
    PcmFormat out;
    QString path;
    QString what;
    qint64 durationMs = -1;
    bool ended = false;

    // WAV read by our own reader.
    QFile file;
    // Set for the whole life of the reader when the WAV path is used, and empty otherwise; read()
    // and progress() branch on it.
    std::optional<WaveInfo> wave;
    // Bytes of the data chunk not yet read. It bounds each read, so chunks after the audio are not
    // taken for sound.
    qint64 waveLeft = 0;
    std::unique_ptr<FormatDecoder> decoder;  // formats other than plain PCM
    std::unique_ptr<PcmConverter> converter; // null when the layout already fits
    int convertBits = 16;                    // width fed to the converter

    // Anything else, through libavformat (which reads `file` through `io`).
    IoContextPtr io;
    // Declared after `file` and `io` so that it is destroyed before them; closing the context
    // while its I/O was already gone would leave it with a dangling pointer.
    FormatContextPtr fmt;
    CodecContextPtr codec;
    FramePtr frame;
    PacketPtr packet;
    std::unique_ptr<ToS16> toS16;
    int stream = -1;
    bool flushed = false;

    // ToS16 delivers 16-bit samples only, so an 8-bit output is narrowed here, after rate and
    // channels are converted.
    QByteArray fromS16(const QByteArray &s16) const { return out.bitsPerSample == 8 ? s16ToU8(s16) : s16; }

    bool openWave();
    void openOther();
    QByteArray readWave();
    QByteArray readOther();
    QByteArray convert(const QByteArray &pcm, bool last);
};

// Returns false when libavformat should try the file instead, and may then leave `wave` or
// `decoder` set, which the constructor clears. An unusable sample rate throws, since the other
// path would refuse it too.
bool SoundFileReader::Impl::openWave() {
    wave = readWaveInfo(file);
    if (!wave)
        return false;
    const WaveFormat &f = wave->format;
    if (!IsSoundCardRate(f.samplesPerSec))
        throw AppError(QStringLiteral("%1: %2").arg(path, SoundCardRateProblem(f.samplesPerSec)));
    const bool plainPcm = f.isPcm() && (f.bitsPerSample == 8 || f.bitsPerSample == 16)
                          && (f.channels == 1 || f.channels == 2);
    int inRate = int(f.samplesPerSec);
    int inChannels = f.channels;
    if (plainPcm) {
        convertBits = f.bitsPerSample;
    } else if (FormatDecoder::canDecode(f)) {
        try {
            decoder = std::make_unique<FormatDecoder>(f);
        } catch (const AppError &) {
            // A format that our decoder accepts in principle but cannot open still gets its chance
            // with libavformat.
            return false;
        }
        // The decoder's own output layout counts from here on, not the header's, because the
        // converter is fed with what the decoder produces.
        inRate = decoder->sampleRate();
        inChannels = decoder->channels();
        convertBits = 16;
        if (inChannels < 1 || inChannels > 2)
            return false;
    } else {
        return false;
    }
    // Without any difference in rate, channels or width no converter is made, and convert() passes
    // the bytes through.
    if (inRate != out.sampleRate || inChannels != out.channels || convertBits != out.bitsPerSample)
        converter = std::make_unique<PcmConverter>(inRate, inChannels, convertBits, out.sampleRate, out.channels,
                                                   out.bitsPerSample);
    if (!file.seek(wave->dataOffset))
        return false;
    waveLeft = wave->dataSize;
    // 80000 bytes at 8000 bytes/s give 10000 ms. A header with a byte rate of 0 leaves the length
    // at -1.
    if (f.avgBytesPerSec > 0)
        durationMs = wave->dataSize * 1000 / f.avgBytesPerSec;
    what = QStringLiteral("WAV, tag %1, %2 bit, %3 Hz, %4 channel(s)")
               .arg(f.formatTag)
               .arg(f.bitsPerSample)
               .arg(f.samplesPerSec)
               .arg(f.channels);
    return true;
}

void SoundFileReader::Impl::openOther() {
    // Serves libavformat as a name, for instance to judge the extension; the bytes come through
    // the I/O context set below.
    const QByteArray name = QFile::encodeName(path);
    // openWave has moved the position, and the format can only be recognised from the start of the
    // file.
    if (!file.seek(0))
        throw AppError(QStringLiteral("%1: %2").arg(path, file.errorString()));
    constexpr int kIoBufferBytes = 64 * 1024;
    auto *buffer = static_cast<unsigned char *>(av_malloc(kIoBufferBytes));
    if (!buffer)
        fail("av_malloc", AVERROR(ENOMEM));
    // Opened for reading only, hence the 0 and the null write callback. Once this succeeds the
    // buffer belongs to the context; until then it must be freed by hand, as below.
    io.reset(avio_alloc_context(buffer, kIoBufferBytes, 0, &file, readFromFile, nullptr, seekInFile));
    if (!io) {
        av_free(buffer);
        fail("avio_alloc_context", AVERROR(ENOMEM));
    }
    AVFormatContext *raw = avformat_alloc_context();
    if (!raw)
        fail("avformat_alloc_context", AVERROR(ENOMEM));
    raw->pb = io.get();
    // Tells libavformat that the I/O context is ours, so closing the input does not close it.
    raw->flags |= AVFMT_FLAG_CUSTOM_IO;
    // On failure avformat_open_input frees the context (and leaves our I/O to us).
    int err = avformat_open_input(&raw, name.constData(), nullptr, nullptr);
    if (err < 0)
        throw AppError(QStringLiteral("%1: not a sound file that can be read (%2)").arg(path, ffmpegText(err)));
    // Ownership is taken only after success; the failed open has already freed the context.
    fmt.reset(raw);
    err = avformat_find_stream_info(fmt.get(), nullptr);
    if (err < 0)
        throw AppError(QStringLiteral("%1: not a sound file that can be read (%2)").arg(path, ffmpegText(err)));
    const AVCodec *dec = nullptr;
    // Picks one audio stream and its decoder; readOther drops the packets of all others.
    stream = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &dec, 0);
    if (stream < 0 || !dec)
        throw AppError(QStringLiteral("%1: holds no sound that can be decoded").arg(path));
    AVStream *st = fmt->streams[stream];
    if (!IsSoundCardRate(st->codecpar->sample_rate))
        throw AppError(QStringLiteral("%1: %2").arg(path, SoundCardRateProblem(st->codecpar->sample_rate)));
    codec.reset(avcodec_alloc_context3(dec));
    if (!codec)
        fail("avcodec_alloc_context3", AVERROR(ENOMEM));
    check(avcodec_parameters_to_context(codec.get(), st->codecpar), "avcodec_parameters_to_context");
    err = avcodec_open2(codec.get(), dec, nullptr);
    if (err < 0)
        throw AppError(QStringLiteral("%1: holds no sound that can be decoded (%2)").arg(path, ffmpegText(err)));
    frame = makeFrame();
    packet = makePacket();
    toS16 = std::make_unique<ToS16>(out.sampleRate, out.channels);
    // The container's length is in units of 1/AV_TIME_BASE second, so 2500000 becomes 2500 ms. The
    // stream's own length, in its own time base, is used only when the container states none.
    if (fmt->duration > 0)
        durationMs = fmt->duration * 1000 / AV_TIME_BASE;
    else if (st->duration > 0)
        durationMs = av_rescale_q(st->duration, st->time_base, AVRational{1, 1000});
    what = QStringLiteral("%1, %2, %3 Hz, %4 channel(s)")
               .arg(QString::fromLatin1(fmt->iformat->name), QString::fromLatin1(dec->name))
               .arg(st->codecpar->sample_rate)
               .arg(st->codecpar->ch_layout.nb_channels);
}

// `last` must be true exactly once, with the final piece, so that the converter's held samples
// come out at the end and not in the middle.
QByteArray SoundFileReader::Impl::convert(const QByteArray &pcm, bool last) {
    if (!converter)
        return pcm;
    QByteArray result = converter->convert(pcm);
    if (last)
        result += converter->flush();
    return result;
}

QByteArray SoundFileReader::Impl::readWave() {
    while (!ended) {
        const qint64 want = std::min(waveLeft, kChunkBytes);
        QByteArray bytes = want > 0 ? file.read(want) : QByteArray();
        // An empty read without an error means the file is shorter than its header says; that
        // counts as the end, not as a failure.
        if (want > 0 && bytes.isEmpty() && file.error() != QFileDevice::NoError)
            throw AppError(QStringLiteral("%1: %2").arg(path, file.errorString()));
        waveLeft -= bytes.size();
        // With 100000 bytes of data the first read takes 65536 and the second 34464, which brings
        // waveLeft to 0 and makes that piece the last.
        const bool last = bytes.isEmpty() || waveLeft <= 0;
        QByteArray pcm;
        if (decoder) {
            pcm = decoder->decode(bytes);
            if (last)
                pcm += decoder->flush();
        } else {
            pcm = std::move(bytes);
        }
        QByteArray result = convert(pcm, last);
        // Set before the return, so the final piece is still delivered and the next call gives the
        // empty result.
        if (last)
            ended = true;
        if (!result.isEmpty())
            return result;
    }
    return {};
}

QByteArray SoundFileReader::Impl::readOther() {
    QByteArray result;
    while (result.isEmpty() && !ended) {
        const int err = av_read_frame(fmt.get(), packet.get());
        // A read error once the I/O has hit the end of the file is treated as the end, so a
        // cut-off file still yields what was decoded.
        const bool atEnd = err == AVERROR_EOF || (err < 0 && avio_feof(fmt->pb));
        if (err < 0 && !atEnd)
            throw AppError(QStringLiteral("%1: %2").arg(path, ffmpegText(err)));
        if (atEnd) {
            // A null packet switches the decoder to draining: the loop below then receives the
            // frames it still holds, up to AVERROR_EOF.
            avcodec_send_packet(codec.get(), nullptr);
        } else if (packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
        } else {
            const int sent = avcodec_send_packet(codec.get(), packet.get());
            av_packet_unref(packet.get());
            // A damaged packet is passed over and reading goes on with the next one; other send
            // errors end the read.
            if (sent < 0 && sent != AVERROR_INVALIDDATA && sent != AVERROR(EAGAIN))
                throw AppError(QStringLiteral("%1: %2").arg(path, ffmpegText(sent)));
        }
        for (;;) {
            // One packet may give no frame or several, so frames are taken until the decoder wants
            // more input or is drained.
            const int got = avcodec_receive_frame(codec.get(), frame.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                break;
            if (got == AVERROR_INVALIDDATA)
                continue;  // a damaged frame is skipped, as a player skips it
            if (got < 0)
                throw AppError(QStringLiteral("%1: %2").arg(path, ffmpegText(got)));
            result += fromS16(toS16->convert(frame.get()));
            av_frame_unref(frame.get());
        }
        if (atEnd) {
            // Comes after the last frame has been converted, to fetch the samples the resampler
            // still holds.
            result += fromS16(toS16->flush());
            ended = true;
        }
    }
    return result;
}

SoundFileReader::SoundFileReader(const QString &path, const PcmFormat &out) : d(std::make_unique<Impl>()) {
    d->out = out;
    d->path = path;
    const QFileInfo info(path);
    if (!info.exists())
        throw AppError(QStringLiteral("%1: no such file").arg(path));
    if (info.isDir())
        throw AppError(QStringLiteral("%1: is a folder, not a sound file").arg(path));
    // Only a regular file is opened: a FIFO or a device is refused at once, never waited on.
    const QString opened = OpenRegularFile(d->file, path, QIODevice::ReadOnly);
    if (!opened.isEmpty())
        throw AppError(QStringLiteral("%1: %2").arg(path, opened));
    // Errors thrown inside openWave leave the constructor at once; only a false result leads to
    // the second path.
    if (d->openWave())
        return;
    // Needed because openWave may fail after filling these. A leftover `wave` would send read()
    // down the WAV path for a file opened by libavformat.
    d->wave.reset();
    d->decoder.reset();
    d->converter.reset();
    d->openOther();
}

SoundFileReader::~SoundFileReader() = default;

QByteArray SoundFileReader::read() { return d->wave ? d->readWave() : d->readOther(); }

qint64 SoundFileReader::durationMs() const { return d->durationMs; }

double SoundFileReader::progress() const {
    if (d->ended)
        return 1.0;
    // With 34464 of 100000 bytes left this gives about 0.66. An empty data chunk counts as fully
    // read.
    if (d->wave)
        return d->wave->dataSize > 0 ? 1.0 - double(d->waveLeft) / double(d->wave->dataSize) : 1.0;
    if (!d->fmt || !d->fmt->pb)
        return 0.0;
    // Measures bytes taken from the file, including what libavformat has read ahead, so it follows
    // the file position and not the playing time. An unknown size gives 0.
    const int64_t size = avio_size(d->fmt->pb);
    const int64_t at = avio_tell(d->fmt->pb);
    return size > 0 ? std::clamp(double(at) / double(size), 0.0, 1.0) : 0.0;
}

QString SoundFileReader::description() const { return d->what; }
