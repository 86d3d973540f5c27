/*
 * Decodes MP3 frames with libavcodec into interleaved 16-bit samples. A parser cuts the input into
 * packets, each packet goes to the decoder, and every decoded frame is drained and converted by
 * Append. The first frame fixes the channel count and rate, and later frames that differ are
 * dropped. The deleters tie each FFmpeg object to its free call, so every return releases them.
 */
#include "player/desktop/Mp3Decoding.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

struct SCodecContextFree {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct SParserFree {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct SPacketFree {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct SFrameFree {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};

// For example, 0.5 becomes 16384, and 1.0 is clamped to 32767.
int16_t ToS16(float v) {
    return static_cast<int16_t>(std::lround(std::clamp(v * 32768.0f, -32768.0f, 32767.0f)));
}

// Appends the frame's samples, interleaved, whatever layout the decoder gave.
void Append(const AVFrame& frame, int channels, std::vector<int16_t>& out) {
    const auto format = static_cast<AVSampleFormat>(frame.format);
    const bool planar = av_sample_fmt_is_planar(format) != 0;
    for (int i = 0; i < frame.nb_samples; ++i) {
        for (int c = 0; c < channels; ++c) {
            const int plane = planar ? c : 0;
            // Planar formats give each channel its own plane. Packed formats interleave, so stereo
            // sample 3 of channel 1 is at index 7.
            const int index = planar ? i : i * channels + c;
            const uint8_t* data = frame.extended_data[plane];
            switch (format) {
                case AV_SAMPLE_FMT_FLT:
                case AV_SAMPLE_FMT_FLTP:
                    out.push_back(ToS16(reinterpret_cast<const float*>(data)[index]));
                    break;
                case AV_SAMPLE_FMT_S16:
                case AV_SAMPLE_FMT_S16P:
                    out.push_back(reinterpret_cast<const int16_t*>(data)[index]);
                    break;
                case AV_SAMPLE_FMT_S32:
                case AV_SAMPLE_FMT_S32P:
                    out.push_back(
                        static_cast<int16_t>(reinterpret_cast<const int32_t*>(data)[index] >> 16));
                    break;
                default:
                    // Other formats add silence, keeping the sample count.
                    out.push_back(0);
                    break;
            }
        }
    }
}

}  // namespace

bool DecodeMp3Frames(std::span<const uint8_t> frames, SPcm& out) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MP3);
    if (codec == nullptr) {
        return false;
    }
    std::unique_ptr<AVCodecContext, SCodecContextFree> context(avcodec_alloc_context3(codec));
    std::unique_ptr<AVCodecParserContext, SParserFree> parser(av_parser_init(codec->id));
    std::unique_ptr<AVPacket, SPacketFree> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, SFrameFree> frame(av_frame_alloc());
    if (!context || !parser || !packet || !frame ||
        avcodec_open2(context.get(), codec, nullptr) < 0) {
        return false;
    }
    // The parser reads past its input by up to the padding, which must be zero.
    std::vector<uint8_t> input(frames.begin(), frames.end());
    // The zeros are only padding; `left` below counts just the real bytes.
    input.resize(frames.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    out.samples.clear();
    auto receive = [&] {
        while (avcodec_receive_frame(context.get(), frame.get()) == 0) {
            const int channels = frame->ch_layout.nb_channels;
            // The first decoded frame fixes the format for all the rest.
            if (out.channels == 0) {
                out.channels = channels;
                out.rate = frame->sample_rate;
            }
            if (channels == out.channels && frame->sample_rate == out.rate) {
                Append(*frame, channels, out.samples);
            }
            // The frame is released before the next receive reuses it.
            av_frame_unref(frame.get());
        }
    };
    out.channels = 0;
    const uint8_t* data = input.data();
    size_t left = frames.size();
    while (true) {
        const int used =
            av_parser_parse2(parser.get(), context.get(), &packet->data, &packet->size, data,
                             static_cast<int>(left), AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
        if (used < 0) {
            break;
        }
        data += used;
        left -= static_cast<size_t>(used);
        if (packet->size > 0) {
            // A damaged frame is skipped; the ones after it still decode.
            if (avcodec_send_packet(context.get(), packet.get()) == 0) {
                receive();
            }
        } else if (left == 0) {
            break;
        }
    }
    // A null packet flushes the decoder so its last frames are received too.
    avcodec_send_packet(context.get(), nullptr);
    receive();
    // Succeeds only when at least one frame matched the first format.
    return out.channels > 0 && !out.samples.empty();
}
