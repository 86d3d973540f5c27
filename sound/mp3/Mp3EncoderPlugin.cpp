// The MP3 encoder plug-in: the encoder interface's seven calls over the MP3 encoding library.
// The samples given to beEncodeChunk are 16-bit, interleaved when the mode is not mono; the file
// name calls complete the header frame that the encoder keeps free at the file's start.
#include <lame/lame.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "sound/mp3/Mp3EncoderApi.h"

namespace {

// Per-stream state behind a BeStream handle, whose value is this record's address. pFlags is set
// to null once the stream is closed, and the encode and flush calls reject such a handle.
// nChannels is 1 for mono and 2 for any other mode, and turns interleaved sample counts into frame
// counts.
struct SStream {
    lame_global_flags* pFlags = nullptr;
    int nChannels = 1;
    std::vector<uint8_t> tag;  // the header frame, kept when the stream is closed
};

// The header frame of the stream closed last, for beWriteVBRHeader, which names no stream.
thread_local std::vector<uint8_t> g_lastTag;
// The stream closed last: beWriteInfoTag may still name it. A stream closed without ever getting
// its tag written is freed when the next one closes or the thread ends.
thread_local std::unique_ptr<SStream> g_closed;

// The handles passed in are the addresses beInitStream returned; a zero handle becomes null, which
// every caller rejects.
SStream* StreamOf(BeStream handle) {
    return reinterpret_cast<SStream*>(handle);
}

// Overwrites the start of an existing file with the header frame in place, since "r+b" neither
// creates nor truncates. An empty tag or a null name fails before any file is opened, and a short
// write or a failing close gives the same error.
BeErr WriteTag(const std::vector<uint8_t>& tag, const char* file) {
    if (tag.empty() || file == nullptr) {
        return kBeErrInvalidFormatParameters;
    }
    std::FILE* f = std::fopen(file, "r+b");
    if (f == nullptr) {
        return kBeErrInvalidFormatParameters;
    }
    const bool ok = std::fwrite(tag.data(), 1, tag.size(), f) == tag.size();
    return std::fclose(f) == 0 && ok ? kBeErrSuccessful : kBeErrInvalidFormatParameters;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BeErr beInitStream(SBeConfig* config, uint32_t* samples,
                                                          uint32_t* bufferSize, BeStream* stream) {
    // A configuration of another kind, or one whose recorded size is below the full record's 331
    // bytes, is refused before anything is allocated.
    if (config == nullptr || samples == nullptr || bufferSize == nullptr || stream == nullptr ||
        config->dwConfig != kBeConfigLame || config->lhv1.dwStructSize < kBeStructSize) {
        return kBeErrInvalidFormat;
    }
    const SBeConfigLame& c = config->lhv1;
    auto* s = new SStream;
    s->pFlags = lame_init();
    if (s->pFlags == nullptr) {
        delete s;
        return kBeErrNoMoreHandles;
    }
    // Stereo and joint stereo both count as two channels, so their samples arrive interleaved.
    s->nChannels = c.nMode == kBeModeMono ? 1 : 2;
    lame_global_flags* gf = s->pFlags;
    lame_set_in_samplerate(gf, int(c.dwSampleRate));
    // A zero resample rate keeps the input rate, so 44100 in gives 44100 out.
    lame_set_out_samplerate(gf, int(c.dwReSampleRate != 0 ? c.dwReSampleRate : c.dwSampleRate));
    lame_set_num_channels(gf, s->nChannels);
    lame_set_mode(gf, c.nMode == kBeModeMono          ? MONO
                      : c.nMode == kBeModeJointStereo ? JOINT_STEREO
                                                      : STEREO);
    lame_set_original(gf, c.bOriginal != 0 ? 1 : 0);
    lame_set_copyright(gf, c.bCopyright != 0 ? 1 : 0);
    lame_set_error_protection(gf, c.bCRC != 0 ? 1 : 0);
    lame_set_extension(gf, c.bPrivate != 0 ? 1 : 0);
    lame_set_bWriteVbrTag(gf, c.bWriteVBRHeader != 0 ? 1 : 0);
    // The library writes no ID3 tag by itself; only the header frame is written, by the file name
    // calls.
    lame_set_write_id3tag_automatic(gf, 0);
    // With VBR, dwBitrate and dwMaxBitrate bound the rate and the lower bound is enforced hard;
    // without VBR, dwBitrate is the constant rate.
    if (c.bEnableVBR != 0) {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_quality(gf, float(c.nVBRQuality));
        lame_set_VBR_min_bitrate_kbps(gf, int(c.dwBitrate));
        lame_set_VBR_max_bitrate_kbps(gf, int(c.dwMaxBitrate));
        lame_set_VBR_hard_min(gf, 1);
    } else {
        lame_set_brate(gf, int(c.dwBitrate));
    }
    // On failure both the library state and the record are freed, so no handle is returned.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        delete s;
        return kBeErrInvalidFormatParameters;
    }
    *samples = uint32_t(lame_get_framesize(gf) * s->nChannels);
    *bufferSize = uint32_t(*samples * 5 / 4 + 7200);
    *stream = reinterpret_cast<BeStream>(s);
    // By now *samples holds one frame over all channels, e.g. 1152 per channel gives 2304 for
    // stereo, and *bufferSize is that times 5/4 plus 7200, here 10080.
    return kBeErrSuccessful;
}

__attribute__((visibility("default"))) BeErr beEncodeChunk(BeStream stream, uint32_t samples,
                                                           const int16_t* pcm, uint8_t* output,
                                                           uint32_t* produced) {
    SStream* s = StreamOf(stream);
    if (s == nullptr || s->pFlags == nullptr || produced == nullptr || output == nullptr) {
        return kBeErrInvalidHandle;
    }
    // The sample count covers all channels, so 2304 stereo samples give 1152 frames; the output
    // room passed to the encoder is derived from frames, 1152 * 5 / 4 + 7200 = 8640.
    const int frames = int(samples / uint32_t(s->nChannels));
    const int room = int(frames * 5 / 4 + 7200);
    // Mono passes the same buffer as both left and right channel.
    const int n = s->nChannels == 1
                      ? lame_encode_buffer(s->pFlags, pcm, pcm, frames, output, room)
                      : lame_encode_buffer_interleaved(s->pFlags, const_cast<int16_t*>(pcm), frames,
                                                       output, room);
    if (n < 0) {
        *produced = 0;
        // The library's -1 becomes kBeErrBufferTooSmall and any other negative an
        // invalid-parameters error; *produced is zero on either.
        return n == -1 ? kBeErrBufferTooSmall : kBeErrInvalidFormatParameters;
    }
    *produced = uint32_t(n);
    return kBeErrSuccessful;
}

__attribute__((visibility("default"))) BeErr beDeinitStream(BeStream stream, uint8_t* output,
                                                            uint32_t* produced) {
    SStream* s = StreamOf(stream);
    if (s == nullptr || s->pFlags == nullptr || produced == nullptr || output == nullptr) {
        return kBeErrInvalidHandle;
    }
    // Flushes what remains into at most 7200 bytes; the stream stays usable for beCloseStream.
    const int n = lame_encode_flush(s->pFlags, output, 7200);
    if (n < 0) {
        *produced = 0;
        return kBeErrBufferTooSmall;
    }
    *produced = uint32_t(n);
    return kBeErrSuccessful;
}

__attribute__((visibility("default"))) BeErr beCloseStream(BeStream stream) {
    SStream* s = StreamOf(stream);
    if (s == nullptr || s->pFlags == nullptr) {
        return kBeErrInvalidHandle;
    }
    // The header frame is fetched before lame_close frees the state; a length above the 8192-byte
    // buffer leaves the tag empty, which WriteTag then refuses.
    std::vector<uint8_t> tag(8192);
    const size_t n = lame_get_lametag_frame(s->pFlags, tag.data(), tag.size());
    tag.resize(n <= tag.size() ? n : 0);
    // Kept twice: in the stream for beWriteInfoTag, and per thread for beWriteVBRHeader, which has
    // only a file name.
    s->tag = tag;
    g_lastTag = std::move(tag);
    lame_close(s->pFlags);
    s->pFlags = nullptr;
    // Taking ownership deletes the record closed before; closing the same record again does not
    // reset it onto itself.
    if (g_closed.get() != s) {
        g_closed.reset(s);
    }
    return kBeErrSuccessful;
}

__attribute__((visibility("default"))) void beVersion(SBeVersion* version) {
    if (version == nullptr) {
        return;
    }
    // The date, the homepage and every other field stay zero.
    std::memset(version, 0, sizeof *version);
    version->byDLLMajorVersion = 1;
    version->byDLLMinorVersion = 32;
    version->byMajorVersion = 3;
    version->byMinorVersion = 100;
}

// Uses the header frame of the stream this thread closed last; it is empty when none has been
// closed.
__attribute__((visibility("default"))) BeErr beWriteVBRHeader(const char* file) {
    return WriteTag(g_lastTag, file);
}

// Writes the stream's header frame and releases the stream.
__attribute__((visibility("default"))) BeErr beWriteInfoTag(BeStream stream, const char* file) {
    SStream* s = StreamOf(stream);
    if (s == nullptr) {
        return kBeErrInvalidHandle;
    }
    // A stream still open is closed here first, which makes it the last closed one and gives it a
    // header frame.
    if (s != g_closed.get() && s->pFlags != nullptr) {
        beCloseStream(stream);
    }
    // Only the record of the last closed stream is still held; any other handle is rejected.
    if (s != g_closed.get()) {
        return kBeErrInvalidHandle;
    }
    const BeErr result = WriteTag(s->tag, file);
    // The record is freed whether or not the write succeeded, so the handle cannot be used again.
    g_closed.reset();
    return result;
}

}  // extern "C"
