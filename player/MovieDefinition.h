// A movie read whole: its header, the characters it defines and the root timeline. Reading
// checks every length, id and depth; a damaged or foreign movie throws CPlayerError.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "player/Characters.h"

class CMessages;

struct STagRecord {
    uint16_t code = 0;
    size_t offset = 0;  // of the tag's header in the uncompressed file
    std::span<const uint8_t> body;
};

class CMovieDefinition {
public:
    // Reads a movie file's bytes (compressed or not); `name` is used in messages.
    static std::shared_ptr<const CMovieDefinition> Read(std::span<const uint8_t> file,
                                                        const std::string& name,
                                                        CMessages& messages);

    uint8_t Version() const { return m_nVersion; }
    const SRect& Stage() const { return m_rcStage; }
    double FrameRate() const { return m_dFrameRate; }
    uint32_t Background() const { return m_nBackground; }
    const STimeline& Root() const { return m_root; }
    const SCharacter* Find(uint16_t id) const;
    const std::string& Name() const { return m_strName; }

private:
    uint8_t m_nVersion = 0;
    SRect m_rcStage;
    double m_dFrameRate = 12;
    uint32_t m_nBackground = 0xFFFFFFFFu;
    STimeline m_root;
    std::map<uint16_t, SCharacter> m_characters;
    std::string m_strName;

    friend class CMovieLoader;
};

// The tag records of a run of tags, up to the End tag or the end of `data`; `base` is the
// offset of `data` in the file, for messages.
std::vector<STagRecord> SplitTags(std::span<const uint8_t> data, size_t base,
                                  const std::string& name);
// The bytes of the movie after its 8-byte header, inflated when compressed.
std::vector<uint8_t> MovieBody(std::span<const uint8_t> file, const std::string& name,
                               uint8_t& version);
