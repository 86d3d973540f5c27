/*
 * Builds the movie's soundtrack as the publish walk reports each frame, then streams it into the
 * movie. For each frame, narration parts are written over one another in the main track, spoken
 * text and single-frame sounds are mixed into an overlay, and the background sound goes to its own
 * buffer with a list of level and fade points. The background owner and level carry from one call
 * to the next, so the calls follow play order. InsertSoundtrack mixes the buffers and writes each
 * segment's slice as an MP3 or ADPCM stream.
 */
#include "publish/SoundtrackStep.h"

#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

#include "platform/Prompter.h"
#include "project/model/DemoProject.h"
#include "project/model/FrameInfo.h"
#include "project/model/FrameTiming.h"
#include "publish/Mp3Cache.h"
#include "publish/PublishContext.h"
#include "publish/PublishSettings.h"
#include "sound/Mp3Encoder.h"
#include "sound/Resampler.h"
#include "sound/SoundPath.h"
#include "swf/SwfMovie.h"
#include "swf/SwfSoundStream.h"

namespace fs = std::filesystem;

CPrivateFolder::CPrivateFolder(const std::string& parent) {
    std::error_code ec;
    std::string pattern = parent.empty() ? fs::temp_directory_path(ec).string() : parent;
    if (pattern.empty()) {
        return;
    }
    if (pattern.back() != '/') {
        pattern += '/';
    }
    pattern += "quillo-sound-XXXXXX";
    // mkdtemp replaces the X's in place. When there is no temporary path or the call fails, m_path
    // stays empty, and Mp3Source checks for that.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

CPrivateFolder::~CPrivateFolder() {
    if (m_path.empty()) {
        return;
    }
    // Only the files this publish made: the folder is its own.
    std::error_code ignored;
    fs::remove(m_path + "/main_soundtrack.mp3", ignored);
    // Removing the folder fails quietly if anything else was left in it.
    fs::remove(m_path, ignored);
}

namespace {

// A part that does not start at its sound's beginning starts this much earlier, so that the
// joins between the parts of one sound written frame by frame never fall silent.
constexpr double kPreRollMs = 20;
// The background fades out this long before a frame that waits for a click.
constexpr int64_t kFadeLeadMs = 2500;

bool PlaysOwnSound(const CFrameInfo& frame) {
    return frame.HasSound() && frame.m_bPlaySound != 0;
}

// The frame whose sound the frame plays its part of: its own, which takes the frame's place in a
// narration the frame would otherwise continue, or the owner of the synchronised sound it
// continues. A background sound is not a frame sound: the frame that starts one still plays its
// part of the narration.
const CFrameInfo* SoundOwner(const CFrameInfo& frame) {
    if (PlaysOwnSound(frame) && frame.m_bBackgroundSound == 0) {
        return &frame;
    }
    // A continued sound counts only while its owner still plays it, is synchronised, is not a
    // background sound and is not deleted. A frame that is its own sync owner but fails the test
    // above gets no sound.
    const CFrameInfo* pOwner = frame.m_pSyncOwner;
    if (pOwner != nullptr && pOwner != &frame && PlaysOwnSound(*pOwner) &&
        pOwner->m_bSyncSound != 0 && pOwner->m_bBackgroundSound == 0 && pOwner->m_bDeleted == 0) {
        return pOwner;
    }
    return nullptr;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A value that tells two loads of a sound apart when anything that shapes the samples differs.
std::string LoadKey(const std::string& file, const CFrameInfo& owner) {
    return file + '\n' + std::to_string(owner.m_bLoopSound) + ' ' +
           std::to_string(owner.m_nSoundVolume) + ' ' + std::to_string(owner.m_bAutoGain) + ' ' +
           std::to_string(owner.m_nSoundParamA) + ' ' + std::to_string(owner.m_nSoundParamB) + ' ' +
           std::to_string(owner.m_fSoundParamD) + ' ' + std::to_string(owner.m_nSoundParamE);
}

}  // namespace

CSoundtrackStep::CSoundtrackStep(SPublishContext& context)
    : m_context(context), m_speech(context) {}

CSoundtrackStep::~CSoundtrackStep() = default;

uint32_t CSoundtrackStep::SoundFrames(const CFrameInfo& frame) const {
    if (!frame.HasSound() || frame.m_bPlaySound == 0 || frame.m_nSoundDuration <= 0) {
        return 0;
    }
    // Counts movie frames: the duration times ten, divided by the movie frame length and rounded
    // up. A duration of 255 with 100 ms frames gives ceil(25.5), which is 26.
    return uint32_t(std::ceil(frame.m_nSoundDuration * 10.0 / m_context.fMovieFrameMs));
}

bool CSoundtrackStep::Wanted() const {
    return m_context.settings.m_sound.nCompression != 0;
}

int CSoundtrackStep::Rate() const {
    return kMovieRates[std::clamp(m_context.settings.m_sound.nRateIndex, 0, 3)];
}

int CSoundtrackStep::Channels() const {
    return m_context.settings.m_sound.bStereo ? 2 : 1;
}

// Buffers are made on first use, so a buffer that no frame wrote stays null and InsertSoundtrack
// skips it.
CSoundtrackBuffer& CSoundtrackStep::Track(std::unique_ptr<CSoundtrackBuffer>& buffer) {
    if (!buffer) {
        buffer = std::make_unique<CSoundtrackBuffer>(Rate(), Channels());
    }
    return *buffer;
}

void CSoundtrackStep::AddFrameSounds(const CFrameInfo& frame, uint32_t index,
                                     const SFrameTime& time) {
    if (!Wanted()) {
        return;
    }
    // The first reported frame's start is kept as the time from which MixBackground changes the
    // track.
    if (!m_fFirstMs) {
        m_fFirstMs = time.fStartMs;
    }
    AddSpeech(frame, index, time);
    AddBackground(frame, index, time);
    AddFrameSound(frame, index, time);
}

void CSoundtrackStep::AddSpeech(const CFrameInfo& frame, uint32_t index, const SFrameTime& time) {
    if (!m_speech.SpeaksInSoundtrack(frame)) {
        return;
    }
    // The frame number is 1-based. Speech is scaled by the volume setting; at the default 15 the
    // scale is 16383, about half. It is mixed so that it adds to other overlay sounds instead of
    // replacing them.
    auto samples = m_speech.RenderSamples(frame, int32_t(index + 1));
    if (!samples) {
        return;
    }
    const int volume = m_context.settings.m_sound.SampleVolume();
    for (int16_t& s : *samples) {
        s = int16_t(int32_t(s) * volume / 32767);
    }
    CSoundtrackBuffer& overlay = Track(m_pOverlay);
    overlay.Mix(overlay.FrameAt(time.fStartMs), *samples);
}

void CSoundtrackStep::AddFrameSound(const CFrameInfo& frame, uint32_t index,
                                    const SFrameTime& time) {
    const CFrameInfo* pOwner = SoundOwner(frame);
    if (pOwner == nullptr) {
        return;
    }
    // The owner's place is looked up only for an error line: a walk along the list per frame
    // would make a long narration owned by a late frame cost the square of its length.
    const SLoaded* pSound = Load(*pOwner, [&] {
        return pOwner == &frame ? index + 1 : uint32_t(m_context.project.IndexOf(pOwner) + 1);
    });
    if (pSound == nullptr) {
        return;
    }
    // A single-frame sound is mixed whole into the overlay at the frame's start, however short the
    // frame is. Every other sound is cut to the frame's length and written into the main track.
    if (pOwner == &frame && frame.m_bSingleFrameSound != 0) {
        CSoundtrackBuffer& overlay = Track(m_pOverlay);
        overlay.Mix(overlay.FrameAt(time.fStartMs), pSound->samples);
        return;
    }
    // A frame that continues its sync owner's sound plays from its sync offset times ten. A frame
    // playing its own sound uses its own offset only when it is its own sync owner.
    const double offsetMs = frame.m_pSyncOwner == pOwner ? frame.m_nSyncOffset * 10.0 : 0.0;
    WritePart(Track(m_pTrack), *pSound, time.fStartMs, offsetMs, time.fDurationMs);
}

void CSoundtrackStep::AddBackground(const CFrameInfo& frame, uint32_t index,
                                    const SFrameTime& time) {
    // A frame that starts a background sound becomes the owner for every later frame, until
    // another frame starts one.
    if (PlaysOwnSound(frame) && frame.m_bBackgroundSound != 0) {
        m_pBackgroundOwner = &frame;
        m_nBackgroundOwnerIndex = index;
        m_fBackgroundOwnerMs = time.fStartMs;
    }
    const CFrameInfo* pOwner = m_pBackgroundOwner;
    // A level point is added only when the owner's volume differs from the last one recorded.
    if (pOwner != nullptr && pOwner->m_nBackgroundVolume != m_nLevel) {
        m_nLevel = pOwner->m_nBackgroundVolume;
        m_levels.push_back({m_nLevel, int64_t(time.fStartMs)});
    }
    if (pOwner != nullptr) {
        if (const SLoaded* pSound = Load(*pOwner, [&] { return m_nBackgroundOwnerIndex + 1; })) {
            const int64_t lengthMs =
                int64_t(pSound->samples.size() / size_t(Channels())) * 1000 / Rate();
            // The offset is the time since the owner's frame started, so each frame writes the
            // stretch of background that falls within it, with no jump between frames.
            double offsetMs = time.fStartMs - m_fBackgroundOwnerMs;
            if (pOwner->m_bBackgroundSyncEnd != 0) {
                offsetMs +=
                    double(BackgroundSoundStartOffset(m_context.project, *pOwner, lengthMs));
            }
            WritePart(Track(m_pBackground), *pSound, time.fStartMs, offsetMs, time.fDurationMs);
        }
    }
    // A frame with a hotspot and no duration waits for a click. A fade point 2.5 s before it lets
    // MixBackground fade out to silence 0.5 s before the frame, hold silence until 0.5 s after,
    // and be back 2.5 s after. Times below -1 become -2. A video export adds no such point.
    if (frame.HasHotspot() && frame.m_nDuration == 0 && !m_context.settings.m_bVideoExport) {
        const int64_t at = int64_t(time.fStartMs) - kFadeLeadMs;
        m_levels.push_back({kBackgroundFade, at < -1 ? -2 : at});
    }
}

const CSoundtrackStep::SLoaded* CSoundtrackStep::Load(const CFrameInfo& owner,
                                                      const std::function<uint32_t()>& number) {
    // The file is looked for beside the project first, then by asking the user. `number` runs only
    // when an error line is written. Each name is reported once, whether it was missing or failed
    // to load.
    const std::string folder = FolderOf(m_context.project.m_pszFileName);
    const std::string name = owner.m_pszSound.value_or(owner.m_pszSoundRel.value_or(""));
    auto found = FindSoundFile(owner.m_pszSoundRel.value_or(""), owner.m_pszSound.value_or(""),
                               SSoundSearch{folder, "", ""});
    if (!found) {
        found = AskForMissing(name);
    }
    if (!found) {
        if (m_reported.insert(name).second) {
            m_context.strErrors += "The sound of frame " + std::to_string(number()) + ", " + name +
                                   ", cannot be found.\n";
        }
        return nullptr;
    }
    // Loads are cached under the found file and the owner's shaping values. A failed load is kept
    // as an empty entry, so it is neither tried nor reported again.
    const std::string key = LoadKey(*found, owner);
    if (const auto it = m_loaded.find(key); it != m_loaded.end()) {
        return it->second ? &*it->second : nullptr;
    }
    if (!m_pLoader) {
        std::error_code ec;
        const std::string temp = m_context.settings.m_strTempFolder.empty()
                                     ? std::filesystem::temp_directory_path(ec).string()
                                     : m_context.settings.m_strTempFolder;
        m_pLoader = std::make_unique<CMovieSoundLoader>(
            temp.empty() || temp.back() == '/' ? temp : temp + '/');
    }
    SFrameSoundSettings settings;
    settings.nLengthMs = std::numeric_limits<int32_t>::max();
    settings.nMovieChannels = Channels();
    settings.profile.nBlend = owner.m_nSoundParamA;
    settings.profile.nSilence = owner.m_nSoundParamB;
    settings.profile.nFoundSilence = owner.m_nSoundParamC;
    settings.profile.fGain = owner.m_fSoundParamD;
    settings.profile.nZeroOffset = owner.m_nSoundParamE;
    const int volume = std::clamp(owner.m_nSoundVolume, 0, 32767);
    auto sound =
        m_pLoader->LoadFrameSoundForMovie(*found, settings, volume, owner.m_bAutoGain != 0, false);
    std::string why;
    std::optional<SLoaded> loaded;
    if (sound) {
        // The loaded bytes are read as 16-bit samples in machine order; a trailing odd byte is
        // dropped.
        std::vector<int16_t> samples(sound->bytes.size() / 2);
        std::memcpy(samples.data(), sound->bytes.data(), samples.size() * 2);
        // A sound at another rate is converted to the movie's rate. A failed or empty conversion
        // counts as a load failure, reported with any reason the converter gave.
        if (sound->format.m_nSamplesPerSec != Rate()) {
            auto converted =
                ConvertSoundRate(samples, sound->format.m_nSamplesPerSec,
                                 m_context.settings.m_sound.nRateIndex, Channels() == 2, why);
            if (converted) {
                samples = std::move(*converted);
            } else {
                samples.clear();
            }
        }
        if (!samples.empty()) {
            loaded = SLoaded{std::move(samples), owner.m_bLoopSound != 0};
        }
    } else {
        why = m_pLoader->LastError();
    }
    if (!loaded && m_reported.insert(name).second) {
        m_context.strErrors += "The sound of frame " + std::to_string(number()) + ", " + name +
                               ", cannot be loaded" + (why.empty() ? "" : ": " + why) + ".\n";
    }
    auto& kept = m_loaded[key] = std::move(loaded);
    return kept ? &*kept : nullptr;
}

std::optional<std::string> CSoundtrackStep::AskForMissing(const std::string& name) {
    // try_emplace makes each missing name prompt only once. A cancelled or unreadable choice
    // leaves the entry empty, and later frames with that name get the empty answer without being
    // asked.
    const auto [it, first] = m_replacements.try_emplace(name);
    if (first) {
        const auto chosen =
            m_context.prompter.AskOpenName({kLoadSoundCaption, name, kSoundFileFilter});
        if (chosen && SoundFileReadable(*chosen)) {
            it->second = *chosen;
        }
    }
    return it->second;
}

void CSoundtrackStep::WritePart(CSoundtrackBuffer& buffer, const SLoaded& sound, double atMs,
                                double offsetMs, double lengthMs) {
    const int channels = Channels();
    const int64_t total = int64_t(sound.samples.size() / size_t(channels));
    if (total == 0 || lengthMs <= 0) {
        return;
    }
    // A part starts 20 ms early and runs 20 ms past its frame, so neighbouring parts overlap and
    // the later part, written over the earlier one, leaves no gap. The early start applies only
    // from an offset of 21 ms on. For example, an offset of 1000 ms and a length of 500 ms at
    // 11025 Hz read 5953 frames, starting at frame 10804.
    double preRoll = offsetMs >= kPreRollMs + 1 ? kPreRollMs : 0;
    int64_t first = buffer.FrameAt(offsetMs - preRoll);
    const int64_t count = buffer.FrameAt(preRoll + lengthMs + kPreRollMs);
    // A looping sound wraps its start into range and restarts from zero when it runs out. Any
    // other sound ends the part early at its own end, or writes nothing when the start is past it.
    if (sound.bLoop) {
        first %= total;
    } else if (first >= total) {
        return;
    }
    std::vector<int16_t> part;
    part.reserve(size_t(count) * size_t(channels));
    int64_t at = first;
    while (int64_t(part.size()) < count * channels) {
        if (at >= total) {
            if (!sound.bLoop) {
                break;
            }
            at = 0;
        }
        const int64_t n = std::min(total - at, count - int64_t(part.size()) / channels);
        part.insert(part.end(), sound.samples.begin() + std::ptrdiff_t(at * channels),
                    sound.samples.begin() + std::ptrdiff_t((at + n) * channels));
        at += n;
    }
    buffer.Write(buffer.FrameAt(atMs - preRoll), part);
}

void CSoundtrackStep::InsertSoundtrack() {
    SPublishContext& c = m_context;
    if (!Wanted() || (!m_pTrack && !m_pOverlay && !m_pBackground)) {
        return;
    }
    const uint32_t movieFrames = c.nNextFrame;
    const double endMs = movieFrames * c.fMovieFrameMs;
    CSoundtrackBuffer& track = Track(m_pTrack);
    const int64_t frames = track.FrameAt(endMs);
    // The track is cut or padded to the movie's length, nNextFrame frames, so sounds that run past
    // the last frame are dropped.
    track.Resize(frames);
    // With "8 bit" the soundtrack is mixed in 8-bit samples, with their audible level and range,
    // and widened again for the stream.
    const bool narrow = !c.settings.m_sound.b16Bit;
    if (narrow) {
        track.Narrow8Bit();
    }
    if (m_pOverlay) {
        m_pOverlay->Resize(frames);
        if (narrow) {
            m_pOverlay->Narrow8Bit();
        }
        // The overlay is added with saturation, so speech and single-frame sounds play over
        // narration instead of replacing it.
        track.Mix(0, m_pOverlay->Samples());
        m_pOverlay.reset();
    }
    if (m_pBackground) {
        m_pBackground->Resize(frames);
        if (narrow) {
            m_pBackground->Narrow8Bit();
        }
        const int64_t at = int64_t(endMs) - kFadeLeadMs;
        // A final fade point 2.5 s before the end fades the background out to silence half a
        // second before the movie ends.
        m_levels.push_back({kBackgroundFade, at < -1 ? -2 : at});
        // The track passed in already holds narration and overlay, so the ducking follows all of
        // them.
        MixBackground(track.Samples(), m_pBackground->Samples(), Rate(), Channels(), track.Bits(),
                      int64_t(m_fFirstMs.value_or(0)), m_levels);
        m_pBackground.reset();
    }
    if (narrow) {
        for (int16_t& s : track.Samples()) {
            // Widens centred 8-bit values back to 16 bits: 127 becomes 32512.
            s = int16_t(s * 256);
        }
    }
    m_loaded.clear();
    // A video export takes the whole track as samples and writes no streams.
    if (c.settings.m_bVideoExport) {
        c.soundtrack = std::make_shared<SMovieSoundtrack>(
            SMovieSoundtrack{Rate(), Channels(), std::move(track.Samples())});
        return;
    }
    CMovieSegments& segments = c.segments;
    for (uint32_t k = 0; k < segments.Count() && !c.Cancelled(); ++k) {
        const uint32_t start = segments.StartOf(k);
        const uint32_t end = k + 1 < segments.Count() ? segments.StartOf(k + 1) : movieFrames;
        if (end <= start) {
            continue;
        }
        // Each segment gets the slice that plays during its frames. With 100 ms frames at 11025
        // Hz, a segment starting at frame 30 starts at sample frame 33075. Both ends are capped at
        // the track's length.
        const int64_t from = std::min(frames, track.FrameAt(start * c.fMovieFrameMs));
        const int64_t to = std::min(frames, track.FrameAt(end * c.fMovieFrameMs));
        Stream(
            k,
            std::span<const int16_t>(track.Samples())
                .subspan(size_t(from) * size_t(Channels()), size_t(to - from) * size_t(Channels())),
            end - start);
    }
}

std::unique_ptr<ISwfStreamSource> CSoundtrackStep::Mp3Source(std::span<const int16_t> samples) {
    SPublishContext& c = m_context;
    const SMovieSoundSettings& sound = c.settings.m_sound;
    const auto warn = [&](const std::string& text) {
        c.prompter.Message({text, "Quillo Warning", EMsgIcon::Error});
    };
    if (m_pMp3Api == nullptr) {
        std::error_code ec;
        // The MP3 plugin is looked for beside the program, which is found through /proc/self/exe.
        // While the plugin cannot be bound, the failure is reported once and each call returns
        // null, so Stream writes ADPCM.
        const fs::path program = fs::read_symlink("/proc/self/exe", ec);
        std::string why;
        m_pMp3Api = BindMp3Plugin(ec ? std::string() : program.parent_path().string(), why);
        if (m_pMp3Api == nullptr) {
            if (!m_bMp3Reported) {
                m_bMp3Reported = true;
                c.strErrors +=
                    "MP3 encoding is not available (" + why + "): the soundtrack is ADPCM.\n";
            }
            return nullptr;
        }
    }
    if (!m_pMp3Folder) {
        m_pMp3Folder = std::make_unique<CPrivateFolder>(c.settings.m_strTempFolder);
        if (m_pMp3Folder->Path().empty()) {
            c.strErrors += "Unable to create temporary MP3 directory.\n    ";
            return nullptr;
        }
        // This warning is shown only when the folder is created, so it appears at most once.
        if (sound.nRateIndex == 0) {
            c.prompter.Message({"MP3 has no 5.5 kHz: the soundtrack is encoded at 11 kHz.",
                                "Quillo Warning", EMsgIcon::Warning});
        }
    }
    const std::string path = m_pMp3Folder->Path() + "/main_soundtrack.mp3";
    std::error_code ignored;
    fs::remove(path, ignored);
    SMp3Settings settings;
    settings.nRateIndex = sound.nRateIndex;
    // ADPCM bits 2 to 5 choose MP3 quality 0 to 3.
    settings.nQuality = std::clamp(sound.nAdpcmBits - 2, 0, 3);
    settings.bStereo = sound.bStereo;
    const CMp3Cache cache(c.settings.m_strTempFolder);
    const std::string fingerprint = CMp3Cache::Fingerprint(samples, Rate(), Channels(), settings);
    // A soundtrack already encoded from the same samples and settings is reused from the cache. A
    // cached file that is not valid falls through to a new encoding.
    if (const auto kept = cache.Find(fingerprint)) {
        auto source = std::make_unique<CSwfMp3StreamSource>(*kept, false);
        if (source->IsValid()) {
            return source;
        }
    }
    CMp3Encoder encoder(*m_pMp3Api);
    std::string why;
    c.prompter.BeginProgress(kMp3ProgressCaption);
    const bool encoded =
        encoder.EncodeSamples(samples, Rate(), Channels(), settings, path, why, [&](int percent) {
            c.prompter.SetProgress(percent);
            // The callback returns false once the publish is cancelled.
            return !c.Cancelled();
        });
    // The caption goes back to inserting whether or not the encoding succeeded.
    c.prompter.BeginProgress(kInsertProgressCaption);
    if (!encoded) {
        if (!why.empty()) {
            warn(why);
        }
        fs::remove(path, ignored);
        return nullptr;
    }
    const std::string kept = cache.Keep(path, fingerprint);
    auto source = std::make_unique<CSwfMp3StreamSource>(kept, kept == path);
    if (!source->IsValid()) {
        warn("MP3: the encoder made no frames of the soundtrack");
        return nullptr;
    }
    return source;
}

void CSoundtrackStep::Stream(uint32_t segment, std::span<const int16_t> samples, uint32_t frames) {
    SPublishContext& c = m_context;
    const SMovieSoundSettings& sound = c.settings.m_sound;
    std::unique_ptr<ISwfStreamSource> source;
    // MP3 is tried only for that choice. Any failure there leaves source empty, and the code falls
    // back to ADPCM.
    if (sound.nCompression == 2 && !c.settings.m_bVideoExport) {
        source = Mp3Source(samples);
    }
    // A cancel during MP3 encoding writes no stream.
    if (c.Cancelled()) {
        return;
    }
    if (!source) {
        std::vector<uint8_t> pcm(samples.size() * 2);
        std::memcpy(pcm.data(), samples.data(), pcm.size());
        source = std::make_unique<CSwfAdpcmStreamSource>(
            std::move(pcm), uint8_t(std::clamp(sound.nRateIndex, 0, 3)), Channels() == 2,
            sound.nAdpcmBits, 32767);
    }
    CSwfMovie& timeline = c.segments.Timeline(segment);
    auto& stream =
        c.Keep(std::make_unique<CSwfSoundStream>(std::move(source), 1000.0 / c.fMovieFrameMs));
    // The stream's header goes into the segment's first frame, then one block into each frame, for
    // the segment's frame count or until the source has no more.
    stream.AddToFrame(timeline.GetFrame(0).Tags(), timeline);
    for (uint32_t f = 0; f < frames; ++f) {
        CSwfStreamBlockObject block(stream);
        if (block.IsEmpty() || c.Cancelled()) {
            break;
        }
        block.AddToFrame(timeline.GetFrame(f).Tags(), timeline);
    }
}
