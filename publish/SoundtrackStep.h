// The movie's sound: the soundtrack that frame sounds, synchronised narration, spoken bubbles and
// the background sound are written into in movie time, and the streamed sound it becomes in each
// of the movie's timelines.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "publish/BubbleSpeech.h"
#include "publish/SoundtrackMix.h"
#include "sound/MovieSound.h"

// The progress window's captions while the soundtrack goes into the movie, and while a
// segment's MP3 is encoded.
inline constexpr const char* kInsertProgressCaption = "Inserting main soundtrack";
inline constexpr const char* kMp3ProgressCaption = "Compressing sound stream at";

class CFrameInfo;
class ISwfStreamSource;
struct SMp3EncoderApi;
struct SPublishContext;

// A folder of the publish's own under the temporary files location, removed with what the
// publish put in it.
class CPrivateFolder {
public:
    explicit CPrivateFolder(const std::string& parent);
    ~CPrivateFolder();
    CPrivateFolder(const CPrivateFolder&) = delete;
    CPrivateFolder& operator=(const CPrivateFolder&) = delete;
    // Empty when the folder could not be made.
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Where a frame lies in movie time, in milliseconds.
struct SFrameTime {
    double fStartMs = 0;
    double fDurationMs = 0;
};

class CSoundtrackStep {
public:
    explicit CSoundtrackStep(SPublishContext& context);
    ~CSoundtrackStep();

    // Movie frames of the sound that the frame starts, 0 without one.
    uint32_t SoundFrames(const CFrameInfo& frame) const;
    // Whether the movie gets a soundtrack: a compression is chosen and some frame plays a sound
    // or speaks its bubble into it.
    bool Wanted() const;
    // Writes the frame's speech, sound and background part at its place in movie time.
    // `index` is the frame's 0-based place in the project.
    void AddFrameSounds(const CFrameInfo& frame, uint32_t index, const SFrameTime& time);
    // Mixes the background in and puts the soundtrack into every timeline as a streamed sound,
    // once every frame is laid out.
    void InsertSoundtrack();

private:
    struct SLoaded {
        std::vector<int16_t> samples;  // movie rate and channels
        bool bLoop = false;
    };

    // The whole sound of `owner` in the movie's format, loaded once per publish; null when it
    // cannot be found or read (the publish error text then says so once, with the owner's
    // 1-based number, asked for only then).
    const SLoaded* Load(const CFrameInfo& owner, const std::function<uint32_t()>& number);
    // The file the user chooses for a sound that cannot be found, asked once per name and
    // publish; nothing when the user cancels or the chosen file cannot be read either.
    std::optional<std::string> AskForMissing(const std::string& name);
    // Writes the part of `sound` from `offsetMs` for `lengthMs` at movie time `atMs`, from 20 ms
    // earlier in both when the part does not start at the sound's beginning.
    void WritePart(CSoundtrackBuffer& buffer, const SLoaded& sound, double atMs, double offsetMs,
                   double lengthMs);
    void AddSpeech(const CFrameInfo& frame, uint32_t index, const SFrameTime& time);
    void AddFrameSound(const CFrameInfo& frame, uint32_t index, const SFrameTime& time);
    void AddBackground(const CFrameInfo& frame, uint32_t index, const SFrameTime& time);
    void Stream(uint32_t segment, std::span<const int16_t> samples, uint32_t frames);
    // The segment's sound encoded as MP3; null when it cannot be, and the movie then carries
    // ADPCM instead.
    std::unique_ptr<ISwfStreamSource> Mp3Source(std::span<const int16_t> samples);
    CSoundtrackBuffer& Track(std::unique_ptr<CSoundtrackBuffer>& buffer);
    int Rate() const;
    int Channels() const;

    SPublishContext& m_context;
    CBubbleSpeech m_speech;
    std::unique_ptr<CMovieSoundLoader> m_pLoader;
    std::map<std::string, std::optional<SLoaded>> m_loaded;
    std::set<std::string> m_reported;
    std::map<std::string, std::optional<std::string>> m_replacements;  // by missing name

    std::unique_ptr<CSoundtrackBuffer> m_pTrack;       // frame sounds and narration
    std::unique_ptr<CSoundtrackBuffer> m_pOverlay;     // speech and single-frame sounds
    std::unique_ptr<CSoundtrackBuffer> m_pBackground;  // the background sound
    std::vector<SBackgroundLevel> m_levels;
    int32_t m_nLevel = kBackgroundStartLevel;
    std::optional<double> m_fFirstMs;  // t0: where the first frame's time starts
    const CFrameInfo* m_pBackgroundOwner = nullptr;
    uint32_t m_nBackgroundOwnerIndex = 0;
    double m_fBackgroundOwnerMs = 0;
    const SMp3EncoderApi* m_pMp3Api = nullptr;
    bool m_bMp3Reported = false;
    std::unique_ptr<CPrivateFolder> m_pMp3Folder;
};
