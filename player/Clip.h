// The display list: the objects a timeline shows at their depths, and the timelines (the
// movie's own, its sprites', and movies loaded into sprites) with their playheads and
// variables.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "player/Characters.h"
#include "player/Geometry.h"
#include "player/MovieDefinition.h"
#include "player/Value.h"

class CClip;

struct SDisplayObject {
    uint16_t depth = 0;
    uint16_t characterId = 0;
    const SCharacter* character = nullptr;
    SMatrix matrix;
    SCxform cxform;
    uint16_t clipDepth = 0;
    uint16_t ratio = 0;
    std::string name;
    // Set once a script moves or scales it: the timeline's moves then leave it alone.
    bool scripted = false;
    bool visible = true;
    std::unique_ptr<CClip> clip;        // a sprite's timeline
    uint8_t buttonState = 1;            // 1 up, 2 over, 4 down
    std::vector<SDisplayObject> parts;  // a button's records as objects
    uint8_t states = 0;                 // of a button's part: the states it shows in (8 = hit area)
};

class CClip {
public:
    std::shared_ptr<const CMovieDefinition> movie;
    const STimeline* timeline = nullptr;
    CClip* parent = nullptr;
    SDisplayObject* owner = nullptr;
    int frame = -1;  // 0-based; -1 before the first frame is shown
    bool playing = true;
    // The tick on which it was placed: it does not advance again on that tick.
    uint64_t bornTick = 0;
    int nesting = 0;  // timelines above it
    std::map<uint16_t, SDisplayObject> objects;
    std::map<std::string, SValue> variables;  // names in lower case
    // Expires with the clip, so that queued scripts of a removed clip are dropped.
    std::shared_ptr<int> token = std::make_shared<int>(0);

    int FrameCount() const { return timeline == nullptr ? 1 : timeline->frameCount; }
    const std::string& Name() const;
    // "/a/b" style path from the root, "/" for the root.
    std::string Path() const;
    // The child sprite named `name` (case ignored), or null.
    CClip* Child(const std::string& name) const;
};

std::string LowerCase(std::string s);
