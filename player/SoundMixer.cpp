/*
 * Mixes two kinds of voice into a 32-bit accumulator, then scales it by the volume and clamps it
 * to 16-bit stereo. Event voices come from Start; they play their clipped range for their loop
 * count, and Mix removes them once done. Stream voices come from StreamFrame, one per owner, and
 * play only in a Mix call that follows a StreamFrame for that owner. Decoded sounds and streams
 * are cached by address, and each entry also holds the shared_ptr it was decoded for. Each MP3
 * sound or stream goes through the decoder given to SetMp3Decoder.
 */
#include "player/SoundMixer.h"

#include <algorithm>
#include <cmath>

#include "player/Messages.h"
#include "player/MovieDefinition.h"

namespace {

// The envelope's level of one side at `at` samples since the start, 0 ... 1.
double EnvelopeLevel(const std::vector<SSoundEnvelopePoint>& points, uint64_t at, bool right) {
    // With no points the sound plays at full level on both sides.
    if (points.empty()) {
        return 1;
    }
    auto level = [right](const SSoundEnvelopePoint& p) {
        // Levels of 32768 and above count as full, so 16384 gives 0.5.
        return std::min((right ? p.right : p.left) / 32768.0, 1.0);
    };
    // Before the first point, the first point's level holds.
    if (at <= points.front().position) {
        return level(points.front());
    }
    for (size_t i = 1; i < points.size(); ++i) {
        const SSoundEnvelopePoint& a = points[i - 1];
        const SSoundEnvelopePoint& b = points[i];
        if (at < b.position) {
            // Straight-line interpolation between the two points around `at`. For example, a at 0
            // with level 0 and b at 1000 with full level give 0.25 at 250. Two points at the same
            // position jump straight to b's level.
            const double t = b.position > a.position
                                 ? static_cast<double>(at - a.position) / (b.position - a.position)
                                 : 1.0;
            return level(a) + (level(b) - level(a)) * t;
        }
    }
    // Past the last point, its level holds.
    return level(points.back());
}

}  // namespace

std::shared_ptr<const std::vector<int16_t>> CSoundMixer::Decoded(
    const std::shared_ptr<const CMovieDefinition>& movie, const SSound& sound) {
    // A hit needs the same movie object as well as the same SSound address, so another movie's
    // sound at a reused address is decoded afresh.
    if (const auto it = m_sounds.find(&sound); it != m_sounds.end() && it->second.movie == movie) {
        return it->second.pcm;
    }
    auto pcm = std::make_shared<std::vector<int16_t>>();
    std::string why;
    // The result is cached even when decoding fails, so the failure is reported once per sound.
    if (!DecodeSound(sound, m_mp3, *pcm, why)) {
        m_messages.Report(movie->Name() + ": " + why);
    }
    m_sounds[&sound] = {movie, pcm};
    return pcm;
}

void CSoundMixer::Start(const std::shared_ptr<const CMovieDefinition>& movie,
                        const SStartSound& start) {
    const SCharacter* character = movie->Find(start.soundId);
    const auto* sound = character == nullptr ? nullptr : std::get_if<SSound>(character);
    if (sound == nullptr) {
        m_messages.Report(movie->Name() + ": a frame starts a sound that is not defined");
        return;
    }
    if (start.stop) {
        // Stopping removes every playing voice of this sound, matched by its SSound address.
        std::erase_if(m_events, [&](const SEventVoice& v) { return v.sound == sound; });
        return;
    }
    // With noMultiple, a sound that is already playing is not started again.
    if (start.noMultiple && std::any_of(m_events.begin(), m_events.end(),
                                        [&](const SEventVoice& v) { return v.sound == sound; })) {
        return;
    }
    SEventVoice voice;
    voice.sound = sound;
    voice.pcm = Decoded(movie, *sound);
    // Counted in stereo sample frames, because the mix format interleaves two samples per frame.
    const size_t length = voice.pcm->size() / 2;
    voice.begin = std::min<size_t>(start.inPoint.value_or(0), length);
    // Both points are clamped into the sound. For example, with length 1000, in 200 and out 5000,
    // the range is 200 ... 1000. An out point of 100 gives an empty range at 200.
    voice.end = std::clamp<size_t>(start.outPoint.value_or(length), voice.begin, length);
    voice.pos = voice.begin;
    // A loop count of 0 plays once.
    voice.loopsLeft = std::max<uint32_t>(start.loops, 1);
    voice.envelope = start.envelope;
    // An empty range, including one from a sound that decoded to nothing, starts no voice.
    if (voice.end > voice.begin) {
        m_events.push_back(std::move(voice));
    }
}

void CSoundMixer::StreamFrame(const std::shared_ptr<const CMovieDefinition>& movie,
                              const std::shared_ptr<const SSoundStream>& stream, const void* owner,
                              const std::weak_ptr<int>& token, int frame) {
    // Voices whose token has expired go first. So does this owner's voice when it now has another
    // stream or none, which also covers a null `stream`.
    std::erase_if(m_streamVoices, [&](const SStreamVoice& v) {
        return v.token.expired() || (v.owner == owner && v.stream != stream);
    });
    if (!stream) {
        return;
    }
    auto voice = std::find_if(m_streamVoices.begin(), m_streamVoices.end(),
                              [&](const SStreamVoice& v) { return v.owner == owner; });
    if (voice == m_streamVoices.end()) {
        auto cached = m_streams.find(stream.get());
        // The cached decode is reused only when it was made for this very stream object.
        if (cached == m_streams.end() || cached->second.stream != stream) {
            auto pcm = std::make_shared<SDecodedStream>();
            std::string why;
            if (!DecodeStream(*stream, movie->FrameRate(), m_mp3, *pcm, why)) {
                m_messages.Report(movie->Name() + ": " + why);
            }
            cached = m_streams.insert_or_assign(stream.get(), SCachedStream{stream, pcm}).first;
        }
        SStreamVoice added;
        added.owner = owner;
        added.token = token;
        added.stream = stream;
        added.pcm = cached->second.pcm;
        voice = m_streamVoices.insert(m_streamVoices.end(), std::move(added));
    }
    const size_t target = voice->pcm->StartOf(frame);
    // A frame in turn keeps the stream going where it stands unless it has drifted from the
    // frame's block by more than a frame; any other frame is a jump to its block.
    const double frameSamples = kMixRate / std::max(movie->FrameRate(), 1.0);
    const double drift = std::abs(static_cast<double>(voice->pos) - static_cast<double>(target));
    // A new voice has lastFrame -2, so its first frame always jumps to that frame's block. Sixteen
    // such frames: pos 10000 against a target of 12000 drifts 2000, under 3675, so the stream
    // keeps playing where it stands.
    if (frame != voice->lastFrame + 1 || drift > frameSamples) {
        voice->pos = target;
    }
    voice->lastFrame = frame;
    // Marks the voice for the next Mix, which clears the mark again.
    voice->shown = true;
}

void CSoundMixer::Mix(size_t frames, std::vector<int16_t>& out) {
    // 32-bit sums let several voices add up without wrapping before the final clamp.
    m_mix.assign(frames * 2, 0);
    for (SEventVoice& v : m_events) {
        for (size_t i = 0; i < frames && v.loopsLeft > 0; ++i) {
            const bool enveloped = !v.envelope.empty();
            // The envelope is read at the count of frames played since the start, across loops,
            // not at the position within the sound.
            const double left = enveloped ? EnvelopeLevel(v.envelope, v.played, false) : 1.0;
            const double right = enveloped ? EnvelopeLevel(v.envelope, v.played, true) : 1.0;
            m_mix[i * 2] += static_cast<int32_t>((*v.pcm)[v.pos * 2] * left);
            m_mix[i * 2 + 1] += static_cast<int32_t>((*v.pcm)[v.pos * 2 + 1] * right);
            ++v.played;
            // At the range's end the voice goes back to its start and uses up one loop.
            if (++v.pos >= v.end) {
                v.pos = v.begin;
                --v.loopsLeft;
            }
        }
    }
    std::erase_if(m_events, [](const SEventVoice& v) { return v.loopsLeft == 0; });
    std::erase_if(m_streamVoices, [](const SStreamVoice& v) { return v.token.expired(); });
    for (SStreamVoice& v : m_streamVoices) {
        // A stream that no StreamFrame has marked since the last Mix stays silent, and its
        // position stays put.
        if (!v.shown) {
            continue;
        }
        v.shown = false;
        const size_t length = v.pcm->samples.size() / 2;
        // Stops at the end of the decoded samples, and pos keeps counting only the frames actually
        // played.
        for (size_t i = 0; i < frames && v.pos < length; ++i, ++v.pos) {
            m_mix[i * 2] += v.pcm->samples[v.pos * 2];
            m_mix[i * 2 + 1] += v.pcm->samples[v.pos * 2 + 1];
        }
    }
    // For example, a volume of 50 gives a gain of 0.5, so a sum of 20001 becomes round(10000.5) =
    // 10001.
    const double gain = std::clamp(m_volume, 0.0, 100.0) / 100.0;
    out.resize(m_mix.size());
    for (size_t i = 0; i < m_mix.size(); ++i) {
        // At full gain the sums are already whole numbers, so they need no rounding.
        const double v = gain == 1.0 ? m_mix[i] : std::round(m_mix[i] * gain);
        // Clamping comes after all voices are summed, so loud overlaps saturate rather than wrap.
        out[i] = static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0));
    }
}
