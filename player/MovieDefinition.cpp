/*
 * Turns a movie file's bytes into a CMovieDefinition. MovieBody checks the 8-byte header and
 * inflates the body when compressed. Read parses the stage, frame rate and frame count, and
 * SplitTags cuts the rest into tag records. CMovieLoader::Timeline walks the tags, grouping
 * control records into frames and passing definition tags to Definition, which stores characters
 * by id; a sprite recurses into Timeline for its own tags. Anything unplayed is reported once
 * through CMessages, and damaged data throws CPlayerError.
 */
#include "player/MovieDefinition.h"

#include <zlib.h>

#include <algorithm>

#include "player/ByteReader.h"
#include "player/CharacterReader.h"
#include "player/Messages.h"
#include "player/PlayerError.h"

namespace {

// Larger movies are refused rather than inflated without bound.
constexpr uint32_t kMaxMovieBytes = 512u << 20;

// The tag codes the loader recognises; any other code ends up reported as skipped.
enum : uint16_t {
    kTagEnd = 0,
    kTagShowFrame = 1,
    kTagDefineShape = 2,
    kTagPlaceObject = 4,
    kTagRemoveObject = 5,
    kTagSetBackground = 9,
    kTagDoAction = 12,
    kTagDefineSound = 14,
    kTagStartSound = 15,
    kTagSoundStreamHead = 18,
    kTagSoundStreamBlock = 19,
    kTagDefineLossless = 20,
    kTagDefineJpeg2 = 21,
    kTagDefineShape2 = 22,
    kTagProtect = 24,
    kTagPlaceObject2 = 26,
    kTagRemoveObject2 = 28,
    kTagDefineShape3 = 32,
    kTagDefineButton2 = 34,
    kTagDefineJpeg3 = 35,
    kTagDefineLossless2 = 36,
    kTagDefineEditText = 37,
    kTagDefineSprite = 39,
    kTagFrameLabel = 43,
    kTagSoundStreamHead2 = 45,
    kTagDefineFont2 = 48,
    kTagFileAttributes = 69,
    kTagDefineFont3 = 75,
    kTagMetadata = 77,
    kTagDefineShape4 = 83,
};

// Message prefix, for example "m.swf: tag 2 at byte 20".
std::string TagName(const std::string& name, const STagRecord& tag) {
    return name + ": tag " + std::to_string(tag.code) + " at byte " + std::to_string(tag.offset);
}

}  // namespace

// The first three bytes must be 'F' or 'C' followed by "WS"; 'C' means the body is
// zlib-compressed.
std::vector<uint8_t> MovieBody(std::span<const uint8_t> file, const std::string& name,
                               uint8_t& version) {
    if (file.size() < 8) {
        throw CPlayerError(name + ": too short to be a movie");
    }
    const bool compressed = file[0] == 'C';
    if ((file[0] != 'F' && !compressed) || file[1] != 'W' || file[2] != 'S') {
        if (file[0] == 'Z' && file[1] == 'W' && file[2] == 'S') {
            throw CPlayerError(name + ": LZMA-compressed movies are not played");
        }
        throw CPlayerError(name + ": not a movie (no FWS or CWS signature)");
    }
    version = file[3];
    // Little-endian total file length, header included. The top byte is widened before the 24-bit
    // shift so it never shifts into an int's sign bit. For example, bytes 10 27 00 00 give 10000,
    // so the body is 9992 bytes.
    const uint32_t length = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    if (length < 8 || length > kMaxMovieBytes) {
        throw CPlayerError(name + ": the header's length " + std::to_string(length) +
                           " is not usable");
    }
    const auto rest = file.subspan(8);
    if (!compressed) {
        // A file shorter than its header claims yields a shorter body rather than an error.
        const size_t n = std::min<size_t>(rest.size(), length - 8);
        return {rest.begin(), rest.begin() + static_cast<ptrdiff_t>(n)};
    }
    // The output is sized from the header's length, so inflation can never produce more than that.
    std::vector<uint8_t> out(length - 8);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) {
        throw CPlayerError(name + ": cannot start decompression");
    }
    z.next_in = const_cast<Bytef*>(rest.data());
    // uInt is zlib's 32-bit count, so the input is capped at UINT32_MAX.
    z.avail_in = static_cast<uInt>(std::min<size_t>(rest.size(), UINT32_MAX));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A single call with Z_FINISH. Z_BUF_ERROR and Z_OK are accepted below, so a stream that is
    // cut short or runs past the buffer keeps whatever was produced.
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    if (rc != Z_STREAM_END && rc != Z_BUF_ERROR && rc != Z_OK) {
        throw CPlayerError(name + ": the compressed body is damaged");
    }
    out.resize(produced);
    return out;
}

// Each header is 16 bits: the top 10 bits are the code and the low 6 bits the length. For example,
// 0x0086 is code 2 with 6 bytes.
std::vector<STagRecord> SplitTags(std::span<const uint8_t> data, size_t base,
                                  const std::string& name) {
    std::vector<STagRecord> tags;
    CByteReader in(data, name + ": tag headers");
    while (!in.AtEnd()) {
        STagRecord tag;
        tag.offset = base + in.Position();
        const uint16_t header = in.U16();
        tag.code = header >> 6;
        uint32_t length = header & 0x3Fu;
        // A length of 0x3F means a 32-bit length follows.
        if (length == 0x3F) {
            length = in.U32();
        }
        // A tag that claims more bytes than remain aborts the whole read.
        if (length > in.Remaining()) {
            throw CPlayerError(TagName(name, tag) + " claims " + std::to_string(length) +
                               " bytes but only " + std::to_string(in.Remaining()) + " remain");
        }
        tag.body = in.Bytes(length);
        // The End tag stops the split and is not returned.
        if (tag.code == kTagEnd) {
            break;
        }
        tags.push_back(tag);
    }
    return tags;
}

class CMovieLoader {
public:
    CMovieLoader(CMovieDefinition& movie, CMessages& messages)
        : m_movie(movie), m_messages(messages) {}

    void Timeline(const std::vector<STagRecord>& tags, STimeline& timeline, bool sprite);

private:
    void Define(const STagRecord& tag, uint16_t id, SCharacter character);
    bool Definition(const STagRecord& tag);
    const std::string& Name() const { return m_movie.m_strName; }

    CMovieDefinition& m_movie;
    CMessages& m_messages;
};

// An id of 0 is refused. On a duplicate id, emplace leaves the first definition in place and the
// clash is only reported.
void CMovieLoader::Define(const STagRecord& tag, uint16_t id, SCharacter character) {
    if (id == 0) {
        throw CPlayerError(TagName(Name(), tag) + " defines character 0");
    }
    if (!m_movie.m_characters.emplace(id, std::move(character)).second) {
        m_messages.Report(Name() + ": character " + std::to_string(id) +
                          " is defined twice; the first definition is kept");
    }
}

// Returns true when the tag was a definition it stored, and false so that Timeline reports the tag
// as skipped.
bool CMovieLoader::Definition(const STagRecord& tag) {
    CByteReader in(tag.body, TagName(Name(), tag));
    switch (tag.code) {
        case kTagDefineShape:
        case kTagDefineShape2:
        case kTagDefineShape3:
        case kTagDefineShape4: {
            const uint16_t id = in.U16();
            const int version = tag.code == kTagDefineShape    ? 1
                                : tag.code == kTagDefineShape2 ? 2
                                : tag.code == kTagDefineShape3 ? 3
                                                               : 4;
            Define(tag, id, ReadShape(in, version));
            return true;
        }
        case kTagDefineLossless:
        case kTagDefineLossless2: {
            const uint16_t id = in.U16();
            Define(tag, id, ReadLossless(in, tag.code == kTagDefineLossless2));
            return true;
        }
        case kTagDefineJpeg2: {
            const uint16_t id = in.U16();
            Define(tag, id, ReadJpeg(in.Rest(), {}));
            return true;
        }
        case kTagDefineJpeg3: {
            const uint16_t id = in.U16();
            // The offset is the JPEG data's length; the bytes after it are passed as alpha.
            const uint32_t alphaOffset = in.U32();
            if (alphaOffset > in.Remaining()) {
                in.Fail("alpha offset past the end");
            }
            const auto jpeg = in.Bytes(alphaOffset);
            Define(tag, id, ReadJpeg(jpeg, in.Rest()));
            return true;
        }
        case kTagDefineButton2: {
            const uint16_t id = in.U16();
            Define(tag, id, ReadButton2(in));
            return true;
        }
        case kTagDefineFont2:
        case kTagDefineFont3: {
            const uint16_t id = in.U16();
            Define(tag, id, ReadFont2(in, tag.code == kTagDefineFont3));
            return true;
        }
        case kTagDefineEditText: {
            const uint16_t id = in.U16();
            Define(tag, id, ReadEditText(in));
            return true;
        }
        case kTagDefineSound: {
            const uint16_t id = in.U16();
            Define(tag, id, ReadSound(in));
            return true;
        }
        // The sprite's tags are split from the rest of its body and loaded with sprite = true, so
        // definitions nested in a sprite are reported, not stored.
        case kTagDefineSprite: {
            const uint16_t id = in.U16();
            STimeline sprite;
            sprite.frameCount = in.U16();
            const size_t base = tag.offset;
            Timeline(SplitTags(in.Rest(), base, Name()), sprite, true);
            Define(tag, id, std::move(sprite));
            return true;
        }
        default:
            return false;
    }
}

void CMovieLoader::Timeline(const std::vector<STagRecord>& tags, STimeline& timeline, bool sprite) {
    std::vector<SControl> frame;
    std::shared_ptr<SSoundStream> stream;
    // Closes the frame being built. clear() leaves the moved-from vector certainly empty for the
    // next frame.
    auto endFrame = [&] {
        timeline.frames.push_back(std::move(frame));
        frame.clear();
    };
    for (const STagRecord& tag : tags) {
        CByteReader in(tag.body, TagName(Name(), tag));
        switch (tag.code) {
            case kTagShowFrame:
                endFrame();
                continue;
            case kTagPlaceObject:
                frame.emplace_back(ReadPlace1(in));
                continue;
            case kTagPlaceObject2:
                frame.emplace_back(ReadPlace2(in, m_messages));
                continue;
            case kTagRemoveObject:
                // The first of the two 16-bit fields is discarded; only the second goes into
                // SRemove.
                in.U16();
                frame.emplace_back(SRemove{in.U16()});
                continue;
            case kTagRemoveObject2:
                frame.emplace_back(SRemove{in.U16()});
                continue;
            case kTagDoAction: {
                const auto body = in.Rest();
                frame.emplace_back(SDoAction{{body.begin(), body.end()}});
                continue;
            }
            case kTagStartSound:
                frame.emplace_back(ReadStartSound(in));
                continue;
            case kTagFrameLabel:
                // The label names the frame still being built, so a label before the first
                // ShowFrame maps to 0. A repeated label keeps its first frame.
                timeline.labels.emplace(in.String(), static_cast<uint16_t>(timeline.frames.size()));
                continue;
            case kTagSoundStreamHead:
            case kTagSoundStreamHead2:
                // Later blocks attach to the most recent head.
                stream = std::make_shared<SSoundStream>(ReadStreamHead(in));
                timeline.stream = stream;
                continue;
            case kTagSoundStreamBlock: {
                if (!stream) {
                    m_messages.Report(Name() + ": a sound stream block comes before its head");
                    continue;
                }
                const auto body = in.Rest();
                // Blocks are keyed by the current frame index, capped at UINT16_MAX; a second
                // block in the same frame replaces the first.
                const auto index =
                    static_cast<uint16_t>(std::min<size_t>(timeline.frames.size(), UINT16_MAX));
                stream->blocks[index].assign(body.begin(), body.end());
                continue;
            }
            case kTagSetBackground:
                // Only the root timeline sets the background.
                if (!sprite) {
                    m_movie.m_nBackground = in.Color(false);
                }
                continue;
            case kTagFileAttributes:
            case kTagMetadata:
            case kTagProtect:
                continue;
            default:
                break;
        }
        // Unrecognised codes reach here. Definitions are tried only on the root timeline.
        if (!sprite && Definition(tag)) {
            continue;
        }
        m_messages.Report(Name() + ": tag " + std::to_string(tag.code) +
                          (sprite ? " inside a sprite" : "") + " is skipped");
    }
    // Controls after the last ShowFrame still form a final frame.
    if (!frame.empty()) {
        endFrame();
    }
    // The header's count is what the timeline plays; missing frames are empty.
    if (timeline.frameCount == 0) {
        timeline.frameCount = 1;
    }
    if (timeline.frames.size() > timeline.frameCount) {
        m_messages.Report(Name() + ": a timeline has more frames than its header counts");
        timeline.frames.resize(timeline.frameCount);
    }
    // Pads with empty frames up to the header's count; for example, a count of 5 with 3 frames
    // read adds 2 empty ones.
    timeline.frames.resize(timeline.frameCount);
}

std::shared_ptr<const CMovieDefinition> CMovieDefinition::Read(std::span<const uint8_t> file,
                                                               const std::string& name,
                                                               CMessages& messages) {
    auto movie = std::make_shared<CMovieDefinition>();
    movie->m_strName = name;
    const std::vector<uint8_t> body = MovieBody(file, name, movie->m_nVersion);
    CByteReader in(body, name + ": header");
    movie->m_rcStage = in.Rect();
    // Stage sizes are in twentieths of a pixel, so each side may be at most 8192 pixels.
    if (movie->m_rcStage.Empty() || movie->m_rcStage.xMax - movie->m_rcStage.xMin > 20 * 8192 ||
        movie->m_rcStage.yMax - movie->m_rcStage.yMin > 20 * 8192) {
        throw CPlayerError(name + ": the stage size is not usable");
    }
    // The rate is 8.8 fixed point: 0x0C00 = 3072 gives 3072 / 256 = 12 frames per second, and 0
    // falls back to 12.
    movie->m_dFrameRate = in.U16() / 256.0;
    if (movie->m_dFrameRate <= 0) {
        movie->m_dFrameRate = 12;
    }
    movie->m_root.frameCount = in.U16();
    const size_t start = in.Position();
    CMovieLoader loader(*movie, messages);
    // The body starts 8 bytes into the file, so tag offsets are shifted by 8 + start.
    loader.Timeline(SplitTags(std::span(body).subspan(start), 8 + start, name), movie->m_root,
                    false);
    return movie;
}

// Null when no character has this id.
const SCharacter* CMovieDefinition::Find(uint16_t id) const {
    const auto it = m_characters.find(id);
    return it == m_characters.end() ? nullptr : &it->second;
}
