/*
 * Writes one video file through libav, with all of its encoder, stream and file objects held in
 * one SState for the time between Open and Close. Open makes the container, opens the video
 * encoder and, when a sound rate is given and the file is not a GIF, the sound encoder, then
 * creates the file and writes the header. WritePicture converts each BGRA picture to the encoder's
 * pixel format and encodes it at once, while WriteSound buffers interleaved samples until a whole
 * encoder frame is there. A GIF instead keeps every picture until Close, which builds one palette
 * from all of them before encoding. Close flushes the encoders, writes the trailer and frees the
 * state; once an error is stored, later writes return false.
 */
#include "video/export/VideoWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "video/export/GifPalette.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/error.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// Fail appends this text when it gets a negative libav code.
std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof(text));
    return text;
}

// Which encoders exist depends on how the libraries were built; the callers use this to pick
// between codecs and to filter the choice list.
bool HasEncoder(const char* name) {
    return avcodec_find_encoder_by_name(name) != nullptr;
}

// The pixel format the encoder gets: what the codec prefers for a picture that came as BGRA,
// with 4:2:0 for the codecs players expect it from.
AVPixelFormat PixelFormatFor(const AVCodec* codec) {
    // Raw frames in AVI are stored as 24-bit BGR, so the alpha byte of each pixel is dropped.
    if (codec->id == AV_CODEC_ID_RAWVIDEO) {
        return AV_PIX_FMT_BGR24;
    }
    // An encoder that lists no pixel formats gets 4:2:0.
    if (codec->pix_fmts == nullptr) {
        return AV_PIX_FMT_YUV420P;
    }
    // YUV420P is taken wherever it appears in the list, not only when it is the codec's first
    // choice.
    for (const AVPixelFormat* f = codec->pix_fmts; *f != AV_PIX_FMT_NONE; ++f) {
        if (*f == AV_PIX_FMT_YUV420P) {
            return *f;
        }
    }
    // With no 4:2:0, libav picks the listed format that loses least from the BGRA source.
    return avcodec_find_best_pix_fmt_of_list(codec->pix_fmts, AV_PIX_FMT_BGRA, 0, nullptr);
}

// Tries S16, S16P, FLTP and FLT in that order, and the first one the encoder lists wins. These
// four are the layouts EncodeSound's conversion switch writes, and AV_SAMPLE_FMT_NONE makes
// OpenSound fail.
AVSampleFormat SampleFormatFor(const AVCodec* codec) {
    if (codec->sample_fmts == nullptr) {
        return AV_SAMPLE_FMT_S16;
    }
    for (const AVSampleFormat wanted :
         {AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT}) {
        for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) {
            if (*f == wanted) {
                return wanted;
            }
        }
    }
    return AV_SAMPLE_FMT_NONE;
}

// The supported rate nearest above `rate` (or the highest), for encoders with a fixed list.
int RateFor(const AVCodec* codec, int rate) {
    // The list is zero-terminated. For example, with 8000, 16000 and 44100 listed, a rate of 11025
    // gives 16000, and a rate of 96000, which no entry reaches, gives the highest, 44100.
    if (codec->supported_samplerates == nullptr) {
        return rate;
    }
    // Zero means nothing found yet; listed rates are positive.
    int best = 0;
    int highest = 0;
    for (const int* r = codec->supported_samplerates; *r != 0; ++r) {
        highest = std::max(highest, *r);
        if (*r >= rate && (best == 0 || *r < best)) {
            best = *r;
        }
    }
    return best != 0 ? best : highest;
}

// GIF gets an empty name, but Open never calls OpenSound for a GIF. WebM prefers Opus and falls
// back to Vorbis.
std::string SoundCodecFor(EVideoContainer container) {
    switch (container) {
        case EVideoContainer::Avi:
            return "pcm_s16le";
        case EVideoContainer::Mp4:
            return "aac";
        case EVideoContainer::WebM:
            return HasEncoder("libopus") ? "libopus" : "libvorbis";
        case EVideoContainer::Gif:
            break;
    }
    return {};
}

}  // namespace

// The extension is lowercased, so "clip.MP4" matches; no extension or an unknown one gives
// nullopt.
std::optional<EVideoContainer> ContainerOfPath(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (ext == ".avi") {
        return EVideoContainer::Avi;
    }
    if (ext == ".mp4") {
        return EVideoContainer::Mp4;
    }
    if (ext == ".webm") {
        return EVideoContainer::WebM;
    }
    if (ext == ".gif") {
        return EVideoContainer::Gif;
    }
    return std::nullopt;
}

// These short names select the muxer in avformat_alloc_output_context2 and give TestCodec its file
// extension; the value after the switch covers numbers outside the enum.
const char* ContainerName(EVideoContainer container) {
    switch (container) {
        case EVideoContainer::Avi:
            return "avi";
        case EVideoContainer::Mp4:
            return "mp4";
        case EVideoContainer::WebM:
            return "webm";
        case EVideoContainer::Gif:
            return "gif";
    }
    return "avi";
}

const char* ContainerCaption(EVideoContainer container) {
    switch (container) {
        case EVideoContainer::Avi:
            return "AVI";
        case EVideoContainer::Mp4:
            return "MP4";
        case EVideoContainer::WebM:
            return "WebM";
        case EVideoContainer::Gif:
            return "GIF";
    }
    return "AVI";
}

// Each fixed choice is listed only if its encoder exists here, so a container's list can be empty.
std::vector<SVideoCodecChoice> OfferedCodecs(EVideoContainer container) {
    std::vector<SVideoCodecChoice> list;
    const auto add = [&](const char* name, const std::string& caption) {
        if (HasEncoder(name)) {
            list.push_back({name, caption});
        }
    };
    switch (container) {
        case EVideoContainer::Avi: {
            add(kUncompressedCodec, kUncompressedCaption);
            add(kVideo1Codec, kVideo1Caption);
            // avformat_query_codec returns 1 only when the muxer can hold the codec at normal
            // compliance; anything else, including an unknown answer, skips the codec.
            const AVOutputFormat* avi = av_guess_format("avi", nullptr, nullptr);
            void* it = nullptr;
            while (const AVCodec* codec = av_codec_iterate(&it)) {
                // Skips non-encoders, non-video encoders, experimental ones, the two already added
                // first, and any codec AVI cannot hold.
                if (!av_codec_is_encoder(codec) || codec->type != AVMEDIA_TYPE_VIDEO ||
                    (codec->capabilities & AV_CODEC_CAP_EXPERIMENTAL) != 0 ||
                    codec->id == AV_CODEC_ID_RAWVIDEO || codec->id == AV_CODEC_ID_MSVIDEO1 ||
                    avformat_query_codec(avi, codec->id, FF_COMPLIANCE_NORMAL) != 1) {
                    continue;
                }
                // Encoders of video hardware ("h264_qsv", "mpeg4_omx"...) are left out: they
                // fail where no such device is.
                if ((codec->capabilities & AV_CODEC_CAP_HARDWARE) != 0 ||
                    std::string_view(codec->name).find('_') != std::string_view::npos ||
                    codec->pix_fmts == nullptr ||
                    av_pix_fmt_desc_get(codec->pix_fmts[0])->flags & AV_PIX_FMT_FLAG_HWACCEL) {
                    continue;
                }
                // The encoder's short name stands in as the caption when there is no long name.
                list.push_back({codec->name, codec->long_name ? codec->long_name : codec->name});
            }
            break;
        }
        case EVideoContainer::Mp4:
            add("libx264", "H.264");
            add("mpeg4", "MPEG-4 Part 2");
            break;
        case EVideoContainer::WebM:
            add("libvpx-vp9", "VP9");
            add("libvpx", "VP8");
            break;
        case EVideoContainer::Gif:
            add("gif", "GIF");
            break;
    }
    return list;
}

// OpenVideo uses this when SVideoFormat::codec is empty.
std::string DefaultCodec(EVideoContainer container) {
    switch (container) {
        case EVideoContainer::Avi:
            return kVideo1Codec;
        case EVideoContainer::Mp4:
            return HasEncoder("libx264") ? "libx264" : "mpeg4";
        case EVideoContainer::WebM:
            return HasEncoder("libvpx-vp9") ? "libvpx-vp9" : "libvpx";
        case EVideoContainer::Gif:
            return "gif";
    }
    return kVideo1Codec;
}

// Owns every libav object of one open file. Open replaces it, and Close resets it, so the
// destructor also frees the half-built state left by a failed Open.
struct CVideoWriter::SState {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVStream* videoStream = nullptr;
    AVCodecContext* sound = nullptr;
    AVStream* soundStream = nullptr;
    SwsContext* scaler = nullptr;
    AVFrame* picture = nullptr;
    AVFrame* samples = nullptr;
    AVPacket* packet = nullptr;
    // Gates the flush and the trailer in Close; for a GIF it turns true only inside WriteGif.
    bool headerWritten = false;
    bool gif = false;
    std::string path;
    // Sound waiting for a whole encoder frame, interleaved.
    std::vector<int16_t> pending;
    // Samples per channel sent so far, in the sound time base of 1/rate, including any silent
    // padding.
    int64_t soundPts = 0;
    // A GIF's pictures as 15-bit colours until the palette of the whole clip is known.
    std::vector<std::vector<uint16_t>> gifPictures;

    ~SState() {
        avcodec_free_context(&video);
        avcodec_free_context(&sound);
        sws_freeContext(scaler);
        av_frame_free(&picture);
        av_frame_free(&samples);
        av_packet_free(&packet);
        if (format != nullptr) {
            // Only muxers that write to a file have pb. Close already closes it, so this path is
            // for writers that were never closed.
            if ((format->oformat->flags & AVFMT_NOFILE) == 0) {
                avio_closep(&format->pb);
            }
            avformat_free_context(format);
        }
    }
};

CVideoWriter::CVideoWriter() = default;
CVideoWriter::~CVideoWriter() = default;

// The libav text follows directly after a message ending in ": ", and goes on a new line
// otherwise. A code of 0 or above leaves the message alone. Returning false lets callers write
// "return Fail(...)".
bool CVideoWriter::Fail(const std::string& text, int code) {
    m_error = text;
    if (code < 0) {
        m_error += (m_error.ends_with(": ") ? "" : "\n") + AvError(code);
    }
    return false;
}

bool CVideoWriter::Open(const std::string& path, const SVideoFormat& format) {
    // The encoders' own reports would fill the progress output; failures come back as codes.
    av_log_set_level(AV_LOG_FATAL);
    // Any previous state is freed here, so reopening discards an unfinished file's objects.
    m_p = std::make_unique<SState>();
    m_nFrames = 0;
    m_error.clear();
    SState& s = *m_p;
    s.path = path;
    s.gif = format.container == EVideoContainer::Gif;
    // Sizes and rate are checked before anything is allocated.
    if (format.width <= 0 || format.height <= 0 || format.fps <= 0) {
        return Fail(kOpenFailedText, 0);
    }
    int rc = avformat_alloc_output_context2(&s.format, nullptr, ContainerName(format.container),
                                            path.c_str());
    if (rc < 0 || s.format == nullptr) {
        return Fail(kOpenFailedText, rc);
    }
    s.packet = av_packet_alloc();
    // The video stream is made before the sound stream, so it gets index 0; a GIF never gets
    // sound.
    if (!OpenVideo(format) || (format.audioRate > 0 && !s.gif && !OpenSound(format))) {
        return false;
    }
    // A file already at `path` is removed first, and a failed removal is ignored; avio_open then
    // creates the file.
    std::error_code ec;
    std::filesystem::remove(path, ec);
    rc = avio_open(&s.format->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        return Fail("Unable to create the video " + path + ": ", rc);
    }
    // A GIF's encoder opens only once its palette is known, so its header waits for WriteGif.
    if (s.gif) {
        return true;
    }
    AVDictionary* options = nullptr;
    // faststart makes the muxer rewrite the file at the trailer so the MP4 index comes first.
    if (format.container == EVideoContainer::Mp4) {
        av_dict_set(&options, "movflags", "+faststart", 0);
    }
    rc = avformat_write_header(s.format, &options);
    av_dict_free(&options);
    if (rc < 0) {
        return Fail(kOpenFailedText, rc);
    }
    s.headerWritten = true;
    return true;
}

bool CVideoWriter::OpenVideo(const SVideoFormat& format) {
    SState& s = *m_p;
    const std::string name = format.codec.empty() ? DefaultCodec(format.container) : format.codec;
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr || codec->type != AVMEDIA_TYPE_VIDEO) {
        return Fail(kCodecMissingText, 0);
    }
    s.video = avcodec_alloc_context3(codec);
    s.video->width = format.width;
    s.video->height = format.height;
    // With a time base of 1/fps, a picture's pts is simply its frame number.
    s.video->time_base = AVRational{1, format.fps};
    s.video->framerate = AVRational{format.fps, 1};
    s.video->pix_fmt = s.gif ? AV_PIX_FMT_PAL8 : PixelFormatFor(codec);
    s.video->thread_count = 2;
    // A picture of each second at least, so that a player can seek.
    s.video->gop_size = std::max(1, format.fps * 2);
    // Options go to the encoder's private data before it opens. Their return codes are ignored, so
    // an encoder without an option keeps its default.
    if (codec->id == AV_CODEC_ID_H264) {
        av_opt_set(s.video->priv_data, "preset", "veryfast", 0);
        av_opt_set(s.video->priv_data, "crf", "23", 0);
    } else if (codec->id == AV_CODEC_ID_VP9 || codec->id == AV_CODEC_ID_VP8) {
        av_opt_set(s.video->priv_data, "deadline", "realtime", 0);
        av_opt_set(s.video->priv_data, "cpu-used", "8", 0);
        av_opt_set(s.video->priv_data, "crf", "32", 0);
        av_opt_set(s.video->priv_data, "row-mt", "1", 0);
        // A bit rate of 0 together with crf asks libvpx for constant quality.
        s.video->bit_rate = 0;
    } else if (codec->id == AV_CODEC_ID_MPEG4) {
        s.video->qmin = 2;
        s.video->qmax = 6;
    }
    // Containers that want global headers (MP4 among these) need the encoder's extradata in the
    // stream parameters.
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        s.video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    // The muxer may change this time base in avformat_write_header, which is why Drain rescales
    // each packet.
    s.videoStream = avformat_new_stream(s.format, nullptr);
    s.videoStream->time_base = s.video->time_base;
    s.videoStream->avg_frame_rate = s.video->framerate;
    if (s.gif) {
        // Opened once the clip's palette is known.
        return true;
    }
    // The encoder must be open before its parameters are copied to the stream, since opening fills
    // in extradata.
    const int rc = avcodec_open2(s.video, codec, nullptr);
    if (rc < 0) {
        return Fail(kOpenFailedText, rc);
    }
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    // One frame is reused for every picture.
    s.picture = av_frame_alloc();
    s.picture->format = s.video->pix_fmt;
    s.picture->width = format.width;
    s.picture->height = format.height;
    if (av_frame_get_buffer(s.picture, 0) < 0) {
        return Fail(kOpenFailedText, AVERROR(ENOMEM));
    }
    // The scaler only converts the pixel format at the same size; the source is read as BGRA, 4
    // bytes per pixel.
    s.scaler =
        sws_getContext(format.width, format.height, AV_PIX_FMT_BGRA, format.width, format.height,
                       s.video->pix_fmt, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (s.scaler == nullptr) {
        return Fail(kOpenFailedText, AVERROR(EINVAL));
    }
    return true;
}

bool CVideoWriter::OpenSound(const SVideoFormat& format) {
    SState& s = *m_p;
    const std::string name = SoundCodecFor(format.container);
    const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
    if (codec == nullptr) {
        return Fail("Unable to find the sound encoder " + name + ".", 0);
    }
    s.sound = avcodec_alloc_context3(codec);
    s.sound->sample_fmt = SampleFormatFor(codec);
    if (s.sound->sample_fmt == AV_SAMPLE_FMT_NONE) {
        return Fail("The sound encoder " + name + " takes no sample format of ours.", 0);
    }
    m_nAudioRate = RateFor(codec, format.audioRate);
    // AAC has no rate below 7350 Hz in its tables that players agree on: 5.5 kHz goes up.
    if (codec->id == AV_CODEC_ID_AAC && m_nAudioRate < 8000) {
        m_nAudioRate = 11025;
    }
    m_nAudioChannels = std::clamp(format.audioChannels, 1, 2);
    s.sound->sample_rate = m_nAudioRate;
    av_channel_layout_default(&s.sound->ch_layout, m_nAudioChannels);
    s.sound->time_base = AVRational{1, m_nAudioRate};
    if (codec->id != AV_CODEC_ID_PCM_S16LE) {
        s.sound->bit_rate = 48000L * m_nAudioChannels;
    }
    if ((s.format->oformat->flags & AVFMT_GLOBALHEADER) != 0) {
        s.sound->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    }
    int rc = avcodec_open2(s.sound, codec, nullptr);
    if (rc < 0) {
        return Fail("Unable to open the sound encoder " + name + ": ", rc);
    }
    s.soundStream = avformat_new_stream(s.format, nullptr);
    s.soundStream->time_base = s.sound->time_base;
    avcodec_parameters_from_context(s.soundStream->codecpar, s.sound);
    s.samples = av_frame_alloc();
    return true;
}

// Pulls every packet the encoder has ready. EAGAIN (it needs more input) and EOF (it is fully
// flushed) both count as success. Timestamps are moved from the codec's time base to the stream's
// before interleaved writing. The void* parameters keep libav types out of the header.
bool CVideoWriter::Drain(void* codecContext, void* stream) {
    SState& s = *m_p;
    auto* codec = static_cast<AVCodecContext*>(codecContext);
    auto* st = static_cast<AVStream*>(stream);
    while (true) {
        int rc = avcodec_receive_packet(codec, s.packet);
        if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
            return true;
        }
        if (rc < 0) {
            return Fail(kWriteFailedText, rc);
        }
        av_packet_rescale_ts(s.packet, codec->time_base, st->time_base);
        s.packet->stream_index = st->index;
        rc = av_interleaved_write_frame(s.format, s.packet);
        if (rc < 0) {
            return Fail("Unable to write the video " + s.path + ": ", rc);
        }
    }
}

bool CVideoWriter::EncodeVideo(bool flush) {
    SState& s = *m_p;
    // A null frame starts the flush; the EOF that an already flushed encoder gives back is
    // tolerated.
    const int rc = avcodec_send_frame(s.video, flush ? nullptr : s.picture);
    if (rc < 0 && rc != AVERROR_EOF) {
        return Fail(kWriteFailedText, rc);
    }
    return Drain(s.video, s.videoStream);
}

bool CVideoWriter::WritePicture(std::span<const uint32_t> argb, int repeat) {
    // Refused without an open writer or after any earlier error.
    if (!m_p || !m_error.empty()) {
        return false;
    }
    SState& s = *m_p;
    const int w = s.video->width;
    const int h = s.video->height;
    // The span must hold exactly width × height pixels; for example, 640 × 360 needs 230400
    // pixels.
    if (argb.size() != size_t(w) * size_t(h)) {
        return Fail(kWriteFailedText, AVERROR(EINVAL));
    }
    // Each copy is kept at 2 bytes a pixel, so a 640 × 360 GIF holds 460800 bytes per frame until
    // Close. A repeat of 0 or less stores nothing.
    if (s.gif) {
        std::vector<uint16_t> colours(argb.size());
        for (size_t i = 0; i < argb.size(); ++i) {
            colours[i] = Rgb15(argb[i]);
        }
        for (int k = 0; k < repeat; ++k) {
            s.gifPictures.push_back(colours);
            ++m_nFrames;
        }
        return true;
    }
    for (int k = 0; k < repeat; ++k) {
        // The encoder may still hold a reference to the last frame's buffer, so the frame is made
        // writable before it is overwritten.
        if (av_frame_make_writable(s.picture) < 0) {
            return Fail(kWriteFailedText, AVERROR(ENOMEM));
        }
        const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(argb.data())};
        const int stride[1] = {w * 4};
        sws_scale(s.scaler, src, stride, 0, h, s.picture->data, s.picture->linesize);
        // Each copy gets the next frame number, so `repeat` copies show the picture for `repeat`
        // frame times.
        s.picture->pts = m_nFrames;
        if (!EncodeVideo(false)) {
            return false;
        }
        ++m_nFrames;
    }
    return true;
}

bool CVideoWriter::EncodeSound(bool flush) {
    SState& s = *m_p;
    const int channels = m_nAudioChannels;
    const bool variable = (s.sound->codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    // Encoders with a variable frame size, or no fixed one (PCM, for instance), are fed in chunks
    // of 4096 samples per channel.
    const int frameSize = s.sound->frame_size > 0 && !variable ? s.sound->frame_size : 4096;
    size_t used = 0;
    // Takes whole frames, and on a flush also the remainder. For example, AAC stereo with
    // 1024-sample frames and 5000 pending values sends two frames using 4096 values, and keeps 904
    // for later.
    while (s.pending.size() - used >= size_t(frameSize * channels) ||
           (flush && used < s.pending.size())) {
        // n is the count of samples per channel, which is less than frameSize only for the
        // remainder.
        const int n = int(std::min(size_t(frameSize), (s.pending.size() - used) / channels));
        av_frame_unref(s.samples);
        s.samples->format = s.sound->sample_fmt;
        s.samples->sample_rate = m_nAudioRate;
        av_channel_layout_copy(&s.samples->ch_layout, &s.sound->ch_layout);
        // A short last frame is padded with silence for encoders that take only whole ones.
        const bool whole = s.sound->frame_size > 0 && !variable &&
                           (s.sound->codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) == 0;
        // For a short remainder on an encoder that needs whole frames, nb_samples stays frameSize,
        // and soundPts then advances by the padded count.
        s.samples->nb_samples = whole ? frameSize : n;
        if (av_frame_get_buffer(s.samples, 0) < 0) {
            return Fail(kWriteFailedText, AVERROR(ENOMEM));
        }
        // The frame is cleared first, so the part past n stays silent.
        av_samples_set_silence(s.samples->data, 0, s.samples->nb_samples, channels,
                               s.sound->sample_fmt);
        const int16_t* in = s.pending.data() + used;
        for (int i = 0; i < n; ++i) {
            for (int c = 0; c < channels; ++c) {
                const int16_t v = in[i * channels + c];
                // The float layouts scale by 1/32768, so -32768 maps to -1.0 and 32767 to just
                // under 1.0.
                switch (s.sound->sample_fmt) {
                    case AV_SAMPLE_FMT_S16:
                        reinterpret_cast<int16_t*>(s.samples->data[0])[i * channels + c] = v;
                        break;
                    case AV_SAMPLE_FMT_S16P:
                        reinterpret_cast<int16_t*>(s.samples->data[c])[i] = v;
                        break;
                    case AV_SAMPLE_FMT_FLTP:
                        reinterpret_cast<float*>(s.samples->data[c])[i] = float(v) / 32768.0f;
                        break;
                    default:
                        reinterpret_cast<float*>(s.samples->data[0])[i * channels + c] =
                            float(v) / 32768.0f;
                        break;
                }
            }
        }
        used += size_t(n) * size_t(channels);
        s.samples->pts = s.soundPts;
        s.soundPts += s.samples->nb_samples;
        const int rc = avcodec_send_frame(s.sound, s.samples);
        if (rc < 0) {
            return Fail(kWriteFailedText, rc);
        }
        if (!Drain(s.sound, s.soundStream)) {
            return false;
        }
    }
    // The consumed samples are removed at once after the loop instead of frame by frame.
    s.pending.erase(s.pending.begin(), s.pending.begin() + std::ptrdiff_t(used));
    if (flush) {
        // Once the remainder has gone out, a null frame flushes the encoder so its last packets
        // can be drained.
        const int rc = avcodec_send_frame(s.sound, nullptr);
        if (rc < 0 && rc != AVERROR_EOF) {
            return Fail(kWriteFailedText, rc);
        }
        return Drain(s.sound, s.soundStream);
    }
    return true;
}

bool CVideoWriter::WriteSound(std::span<const int16_t> samples) {
    if (!m_p || !m_error.empty()) {
        return false;
    }
    // Without a sound encoder (no rate asked, or a GIF), samples are dropped and the call
    // succeeds.
    if (m_p->sound == nullptr) {
        return true;
    }
    m_p->pending.insert(m_p->pending.end(), samples.begin(), samples.end());
    return EncodeSound(false);
}

bool CVideoWriter::WriteGif() {
    SState& s = *m_p;
    // The palette is built from every stored picture, so the whole clip shares one colour table.
    const CGifPalette palette(s.gifPictures);
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_GIF);
    int rc = avcodec_open2(s.video, codec, nullptr);
    if (rc < 0) {
        return Fail(kOpenFailedText, rc);
    }
    avcodec_parameters_from_context(s.videoStream->codecpar, s.video);
    rc = avformat_write_header(s.format, nullptr);
    if (rc < 0) {
        return Fail(kOpenFailedText, rc);
    }
    s.headerWritten = true;
    s.picture = av_frame_alloc();
    s.picture->format = AV_PIX_FMT_PAL8;
    s.picture->width = s.video->width;
    s.picture->height = s.video->height;
    if (av_frame_get_buffer(s.picture, 0) < 0) {
        return Fail(kWriteFailedText, AVERROR(ENOMEM));
    }
    const int w = s.video->width;
    for (size_t f = 0; f < s.gifPictures.size(); ++f) {
        if (av_frame_make_writable(s.picture) < 0) {
            return Fail(kWriteFailedText, AVERROR(ENOMEM));
        }
        const std::vector<uint16_t>& colours = s.gifPictures[f];
        for (int y = 0; y < s.video->height; ++y) {
            uint8_t* row = s.picture->data[0] + ptrdiff_t(y) * s.picture->linesize[0];
            for (int x = 0; x < w; ++x) {
                row[x] = palette.IndexOf(colours[size_t(y) * size_t(w) + size_t(x)]);
            }
        }
        // The PAL8 palette plane holds 256 entries of 4 bytes, which is 1024 bytes, and is copied
        // into every frame.
        std::memcpy(s.picture->data[1], palette.Colours().data(), 1024);
        s.picture->pts = int64_t(f);
        if (!EncodeVideo(false)) {
            return false;
        }
        // Each picture's memory is released once it is encoded, so the store shrinks as encoding
        // goes on.
        std::vector<uint16_t>().swap(s.gifPictures[f]);
    }
    return true;
}

// The order is: GIF pictures (which also write the header), then the sound flush, the video flush,
// the trailer, and the file's error check. Once one step fails, the following ones are skipped,
// but the file is still closed and the state freed. Afterwards writes return false, and a second
// Close returns false.
bool CVideoWriter::Close() {
    if (!m_p) {
        return false;
    }
    SState& s = *m_p;
    bool ok = m_error.empty();
    // A GIF is encoded only here, so an error stored earlier means no GIF frames are written at
    // all.
    if (ok && s.gif) {
        ok = WriteGif();
    }
    if (ok && s.sound != nullptr) {
        ok = EncodeSound(true);
    }
    if (ok && s.headerWritten) {
        ok = EncodeVideo(true);
    }
    if (ok && s.headerWritten) {
        const int rc = av_write_trailer(s.format);
        if (rc < 0) {
            ok = Fail("Unable to write the video " + s.path + ": ", rc);
        }
    }
    if (s.format != nullptr && s.format->pb != nullptr) {
        if (ok && s.format->pb->error < 0) {
            ok = Fail("Unable to write the video " + s.path + ": ", s.format->pb->error);
        }
        const int rc = avio_closep(&s.format->pb);
        if (ok && rc < 0) {
            ok = Fail("Unable to write the video " + s.path + ": ", rc);
        }
    }
    m_p.reset();
    return ok;
}

// Writes a fixed name in the given folder, or in the system temp folder when it is empty, and
// removes the file whether or not the probe worked.
std::string TestCodec(const SVideoFormat& format, const std::string& tempFolder) {
    const std::filesystem::path folder = tempFolder.empty() ? std::filesystem::temp_directory_path()
                                                            : std::filesystem::path(tempFolder);
    const std::string path =
        (folder / (std::string("QLAVITMP.") + ContainerName(format.container))).string();
    SVideoFormat probe = format;
    // Sound is left out so the probe tests only the video codec.
    probe.audioRate = 0;
    bool ok = false;
    {
        CVideoWriter writer;
        // Negative sizes become an empty picture; Open's size check then fails, and the probe
        // reports the codec as unsupported.
        const std::vector<uint32_t> picture(
            size_t(std::max(0, probe.width)) * size_t(std::max(0, probe.height)), 0xFF808080u);
        ok = writer.Open(path, probe) && writer.WritePicture(picture, 2) && writer.Close();
    }
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return ok ? std::string() : std::string(kCodecNotSupportedText);
}
