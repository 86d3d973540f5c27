// Writes pictures and a soundtrack to a video file through the system's media libraries: AVI
// with uncompressed frames, Video-1 or another codec the AVI container takes, MP4 (H.264 or
// MPEG-4 video, AAC sound, index at the front), WebM (VP9, Opus) and animated GIF (one palette
// made from the whole clip).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class EVideoContainer { Avi, Mp4, WebM, Gif };

// The container a file name asks for by its extension (".avi", ".mp4", ".webm", ".gif").
std::optional<EVideoContainer> ContainerOfPath(const std::string& path);
const char* ContainerName(EVideoContainer container);
// "AVI", "MP4", "WebM", "GIF".
const char* ContainerCaption(EVideoContainer container);

// A codec the user may choose: the encoder's name and what the choice list shows.
struct SVideoCodecChoice {
    std::string name;
    std::string caption;
};

inline constexpr const char* kUncompressedCodec = "rawvideo";
inline constexpr const char* kVideo1Codec = "msvideo1";
inline constexpr const char* kUncompressedCaption = "Full Frames (Uncompressed)";
inline constexpr const char* kVideo1Caption = "Microsoft Video 1";

// The codecs offered for a container. For AVI, uncompressed frames and Video-1 come first,
// then every other video encoder available here that the AVI container can hold.
std::vector<SVideoCodecChoice> OfferedCodecs(EVideoContainer container);
// What a container uses when no codec is chosen.
std::string DefaultCodec(EVideoContainer container);

struct SVideoFormat {
    EVideoContainer container = EVideoContainer::Avi;
    std::string codec;  // an encoder name; empty for the container's default
    int width = 0;
    int height = 0;
    int fps = 10;
    // Sound, interleaved 16-bit samples at this rate; 0 for a video without sound.
    int audioRate = 0;
    int audioChannels = 1;
};

class CVideoWriter {
public:
    static constexpr const char* kOpenFailedText =
        "Unable to open video codec.\nThe output video size may not be supported or    \n"
        "the video encoder is in use by another application.    ";
    static constexpr const char* kWriteFailedText =
        "Unable to write video codec.\nThe output video size may not be supported or    \n"
        "the video encoder is in use by another application.    ";
    static constexpr const char* kCodecMissingText = "Unable to find requested video codec.    ";

    CVideoWriter();
    // A writer that was not closed leaves its file unfinished: the caller removes it.
    ~CVideoWriter();
    CVideoWriter(const CVideoWriter&) = delete;
    CVideoWriter& operator=(const CVideoWriter&) = delete;

    // Creates `path` (replacing a file there). False with the reason in Error().
    bool Open(const std::string& path, const SVideoFormat& format);
    // The rate the sound must be given at: the asked rate, or the nearest one the sound
    // encoder takes.
    int AudioRate() const { return m_nAudioRate; }
    // Writes a picture of premultiplied 0xAARRGGBB pixels, top row first, `repeat` times.
    bool WritePicture(std::span<const uint32_t> argb, int repeat);
    // Appends interleaved samples at AudioRate() to the sound.
    bool WriteSound(std::span<const int16_t> samples);
    // Finishes the file; false when it could not be finished (the file is then not usable).
    bool Close();

    int64_t FramesWritten() const { return m_nFrames; }
    const std::string& Error() const { return m_error; }

private:
    struct SState;
    bool Fail(const std::string& text, int code);
    bool OpenVideo(const SVideoFormat& format);
    bool OpenSound(const SVideoFormat& format);
    bool EncodeVideo(bool flush);
    bool EncodeSound(bool flush);
    bool Drain(void* codec, void* stream);
    bool WriteGif();

    std::unique_ptr<SState> m_p;
    int m_nAudioRate = 0;
    int m_nAudioChannels = 1;
    int64_t m_nFrames = 0;
    std::string m_error;
};

// Tries a codec by writing a short video of two pictures to "QLAVITMP.avi" (or the container's
// extension) in `tempFolder`, then removes it. Empty when the codec works, else the warning.
std::string TestCodec(const SVideoFormat& format, const std::string& tempFolder);
inline constexpr const char* kCodecNotSupportedText =
    "Codec not supported.  Please choose another codec.";
