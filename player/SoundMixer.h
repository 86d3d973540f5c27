// The sounds that play while the movie advances: event sounds that frames start, and each
// timeline's streamed sound, which plays on only while its timeline shows its frames in turn.
// Mixed one movie frame at a time into stereo 16-bit samples at 44.1 kHz.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "player/Characters.h"
#include "player/SoundDecoding.h"

class CMessages;
class CMovieDefinition;

class CSoundMixer {
public:
    explicit CSoundMixer(CMessages& messages) : m_messages(messages) {}

    void SetMp3Decoder(FMp3Decoder decoder) { m_mp3 = std::move(decoder); }
    // 0 ... 100 percent of every sound.
    void SetVolume(double percent) { m_volume = percent; }

    // A frame starts or stops the sound `sound` of `movie` as `start` says.
    void Start(const std::shared_ptr<const CMovieDefinition>& movie, const SStartSound& start);
    // The timeline of `owner` (alive while `token` is) shows `frame`, with its stream. The
    // stream plays on from where it stands when the frame follows the last one, else from
    // the frame's own block.
    void StreamFrame(const std::shared_ptr<const CMovieDefinition>& movie,
                     const std::shared_ptr<const SSoundStream>& stream, const void* owner,
                     const std::weak_ptr<int>& token, int frame);
    // Mixes the next `frames` sample frames into `out` (replaced).
    void Mix(size_t frames, std::vector<int16_t>& out);

private:
    struct SEventVoice {
        const SSound* sound = nullptr;
        std::shared_ptr<const std::vector<int16_t>> pcm;
        size_t begin = 0, end = 0;  // sample frames played of each loop
        size_t pos = 0;
        uint32_t loopsLeft = 1;
        uint64_t played = 0;  // since the start, for the envelope
        std::vector<SSoundEnvelopePoint> envelope;
    };
    struct SStreamVoice {
        const void* owner = nullptr;
        std::weak_ptr<int> token;
        std::shared_ptr<const SSoundStream> stream;
        std::shared_ptr<const SDecodedStream> pcm;
        size_t pos = 0;
        int lastFrame = -2;
        bool shown = false;
    };

    std::shared_ptr<const std::vector<int16_t>> Decoded(
        const std::shared_ptr<const CMovieDefinition>& movie, const SSound& sound);

    CMessages& m_messages;
    FMp3Decoder m_mp3;
    double m_volume = 100;
    // Decoded once per sound, kept with the movie that holds it.
    struct SCached {
        std::shared_ptr<const CMovieDefinition> movie;
        std::shared_ptr<const std::vector<int16_t>> pcm;
    };
    std::map<const SSound*, SCached> m_sounds;
    struct SCachedStream {
        std::shared_ptr<const SSoundStream> stream;
        std::shared_ptr<const SDecodedStream> pcm;
    };
    std::map<const SSoundStream*, SCachedStream> m_streams;
    std::vector<SEventVoice> m_events;
    std::vector<SStreamVoice> m_streamVoices;
    std::vector<int32_t> m_mix;
};
