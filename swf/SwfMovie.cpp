/*
 * Holds a main or sprite timeline: frames made on demand, registered objects, and placements
 * recorded per character id. Save or WriteAsSprite first numbers the depths of all placements,
 * then drains each frame's tags into a stream with a ShowFrame after each, and finally clears the
 * timeline. Timelines from NewTimeline reach the main one through m_pMain, so the character-id
 * counter and the foreign-timeline flag live only there.
 */
#include "swf/SwfMovie.h"

#include <algorithm>

#include "swf/SwfProgress.h"
#include "swf/SwfSimpleTags.h"
#include "swf/SwfTagStream.h"

namespace {

constexpr size_t kDepthCount = 0x10000;
constexpr uint32_t kFrameGrowth = 8;

}  // namespace

CSwfMovie::CSwfMovie() = default;

CSwfMovie::~CSwfMovie() = default;

std::unique_ptr<CSwfMovie> CSwfMovie::NewTimeline() {
    auto timeline = std::make_unique<CSwfMovie>();
    // Points at the main movie, not this timeline, so timelines made from sprite timelines still
    // share one counter.
    timeline->m_pMain = &Main();
    return timeline;
}

uint16_t CSwfMovie::NextCharacterId() {
    uint32_t& last = Main().m_nLastCharacterId;
    // After id 65535 the counter is parked at 0x10000, which CharacterIdsExhausted reports; each
    // later call returns 0.
    if (last >= 0xFFFF) {
        last = 0x10000;
        return 0;
    }
    return static_cast<uint16_t>(++last);
}

bool CSwfMovie::CharacterIdsExhausted() const {
    return Main().m_nLastCharacterId > 0xFFFF;
}

void CSwfMovie::NoteForeignTimeline() {
    Main().m_bForeignTimeline = true;
}

CSwfFrame& CSwfMovie::GetFrame(uint32_t index) {
    if (index >= m_frames.size()) {
        // Grows to index + 8 frames to spare reallocations for nearby indices. How many frames get
        // written is decided by m_nFrameCount, not by m_frames.size().
        const size_t size = static_cast<size_t>(index) + kFrameGrowth;
        m_frames.reserve(size);
        while (m_frames.size() < size) {
            m_frames.push_back(std::make_unique<CSwfFrame>(*this));
        }
    }
    m_nFrameCount = std::max(m_nFrameCount, index + 1);
    return *m_frames[index];
}

void CSwfMovie::SetStageSize(int32_t width, int32_t height) {
    m_nStageWidth = width;
    m_nStageHeight = height;
}

void CSwfMovie::RegisterObject(CSwfObject& object) {
    // The set drops repeats, and the vector keeps first-registration order.
    if (m_objectSet.insert(&object).second) {
        m_objects.push_back(&object);
    }
}

void CSwfMovie::AddPlacement(uint16_t characterId, CSwfPlaceObject2& place, uint32_t layer) {
    // m_nPlacementsMade orders placements across all characters for depth ties. A list keeps
    // elements in place, so pointers from OpenPlacement stay valid as placements are added.
    m_placements[characterId].push_back({&place, nullptr, layer, m_nPlacementsMade++});
}

CSwfPlacement* CSwfMovie::OpenPlacement(uint16_t characterId) {
    auto entry = m_placements.find(characterId);
    if (entry == m_placements.end()) {
        return nullptr;
    }
    // Searches from the newest placement, so an older placement without a removal is reached only
    // when every newer one is removed.
    for (auto it = entry->second.rbegin(); it != entry->second.rend(); ++it) {
        if (it->m_pRemove == nullptr) {
            return &*it;
        }
    }
    return nullptr;
}

std::string CSwfMovie::NewTextVariable() {
    return "T" + std::to_string(++m_nLastTextVariable);
}

bool CSwfMovie::AssignDepths() {
    std::vector<CSwfPlacement*> order;
    for (auto& [id, list] : m_placements) {
        for (CSwfPlacement& p : list) {
            order.push_back(&p);
        }
    }
    // 65536 placements use depths 0 to 65535, all of which fit the 16-bit depth fields.
    if (order.size() > kDepthCount) {
        m_strError = "The movie needs " + std::to_string(order.size()) +
                     " display list depths; a timeline holds at most 65536.";
        return false;
    }
    // For A (layer 2, made 0th), B (layer 1, made 1st) and C (layer 2, made 2nd), the depths are B
    // 0, A 1, C 2.
    std::sort(order.begin(), order.end(), [](const CSwfPlacement* a, const CSwfPlacement* b) {
        return a->m_nLayer != b->m_nLayer ? a->m_nLayer < b->m_nLayer : a->m_nOrder < b->m_nOrder;
    });
    // The removal and the moves of a placement get its depth, so they address the same
    // display-list entry.
    for (size_t depth = 0; depth < order.size(); ++depth) {
        order[depth]->m_pPlace->m_nDepth = static_cast<uint16_t>(depth);
        if (order[depth]->m_pRemove != nullptr) {
            order[depth]->m_pRemove->m_nDepth = static_cast<uint16_t>(depth);
        }
        for (CSwfPlaceObject2* move : order[depth]->m_moves) {
            move->m_nDepth = static_cast<uint16_t>(depth);
        }
    }
    return true;
}

void CSwfMovie::MoveFrameTags(uint32_t index, CSwfTagStream& stream) {
    if (index < m_frames.size()) {
        // Closing first puts a still-open action block after the frame's other tags; a frame that
        // was never created yields just a ShowFrame.
        m_frames[index]->CloseActions();
        for (auto& tag : m_frames[index]->Tags().TakeAll()) {
            stream.Add(std::move(tag));
        }
    }
    stream.Add(std::make_unique<CSwfShowFrame>());
}

bool CSwfMovie::Save(const std::string& path, ISwfProgress* progress) {
    m_strError.clear();
    m_bCancelled = false;
    if (CharacterIdsExhausted()) {
        m_strError = "The movie needs more than 65535 characters.";
    } else if (m_bForeignTimeline) {
        m_strError =
            "A sprite's timeline was made for another movie, so their character ids "
            "collide.";
    }
    // An id or foreign-timeline error is checked before depths are assigned; failure still clears
    // the movie.
    if (!m_strError.empty() || !AssignDepths()) {
        Clear();
        return false;
    }
    CSwfTagStream stream;
    stream.Add(std::make_unique<CSwfFileAttributes>());
    stream.Add(std::make_unique<CSwfMetadata>(CSwfString(SwfMetadataDocument())));
    if (progress != nullptr) {
        progress->Begin("Processing");
    }
    for (uint32_t i = 0; i < m_nFrameCount; ++i) {
        if (progress != nullptr) {
            // Reports 0 up to just below 100 percent, before each frame is moved.
            progress->Set(static_cast<double>(i) * 100.0 / static_cast<double>(m_nFrameCount));
            if (progress->IsCancelled()) {
                m_bCancelled = true;
                // Frames after this one are not moved into the stream, so the saved movie holds
                // only the frames already processed.
                break;
            }
        }
        MoveFrameTags(i, stream);
    }
    if (progress != nullptr) {
        progress->End();
    }
    const bool saved = stream.Save(path, m_nStageWidth, m_nStageHeight, m_nFrameRate,
                                   m_bCancelled ? nullptr : progress);
    if (!saved) {
        m_strError = stream.Error();
    }
    m_bCancelled = m_bCancelled || stream.WasCancelled();
    // Resets the character ids, so the next movie starts again at 1; the frame rate, stage size
    // and text-variable counter are kept.
    Clear();
    return saved;
}

bool CSwfMovie::WriteAsSprite(CSwfTagStream& sprite) {
    m_strError.clear();
    if (!AssignDepths()) {
        Clear();
        return false;
    }
    for (uint32_t i = 0; i < m_nFrameCount; ++i) {
        MoveFrameTags(i, sprite);
    }
    Clear();
    return true;
}

void CSwfMovie::Clear() {
    m_frames.clear();
    m_nFrameCount = 0;
    m_placements.clear();
    m_nPlacementsMade = 0;
    m_objects.clear();
    m_objectSet.clear();
    m_nLastCharacterId = 0;
    m_bForeignTimeline = false;
}
