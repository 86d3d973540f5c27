/*
 * Runs a movie. The root clip and its tree of sprite clips advance one tick per Advance, and frame
 * and button scripts are queued while display lists change, then run in order afterwards. Mouse
 * and key input reach buttons, and paths and variables resolve between clips. Each clip's token is
 * a shared pointer that queue entries, button references and pending child steps hold weakly, so
 * work for a clip that was destroyed or reloaded is skipped. Stage values are in twentieths of a
 * pixel, hence the factors of 20 against host and mouse coordinates.
 */
#include "player/Player.h"

#include <algorithm>
#include <cmath>

#include "player/ActionRunner.h"
#include "player/FrameRenderer.h"
#include "player/HitTest.h"
#include "player/PlayerError.h"

namespace {

// Scripts that keep queueing frames are cut off rather than hanging the host.
constexpr size_t kMaxQueuedPerTick = 100000;
// Sprites that hold themselves, or movies that load themselves, stop nesting here.
constexpr int kMaxNesting = 32;

// Button transition bits, matched against the low 9 bits of a condition word; the key code sits
// above them.
enum : uint16_t {
    kCondIdleToOverUp = 0x01,
    kCondOverUpToIdle = 0x02,
    kCondOverUpToOverDown = 0x04,
    kCondOverDownToOverUp = 0x08,
    kCondOverDownToOutDown = 0x10,
    kCondOutDownToIdle = 0x40,
};

}  // namespace

CPlayer::CPlayer(std::span<const uint8_t> file, const std::string& name, FLoader loader)
    : m_pMovie(CMovieDefinition::Read(file, name, m_messages)), m_loader(std::move(loader)) {
    m_root.movie = m_pMovie;
    m_root.timeline = &m_pMovie->Root();
    m_root.owner = &m_rootObject;
    m_rootObject.name = "_level0";
}

CPlayer::~CPlayer() = default;

// The stage rectangle is in twentieths of a pixel, so a width of 11000 rounds to 550 pixels.
int CPlayer::StageWidth() const {
    const SRect& r = m_pMovie->Stage();
    return static_cast<int>(std::lround((r.xMax - r.xMin) / 20));
}

int CPlayer::StageHeight() const {
    const SRect& r = m_pMovie->Stage();
    return static_cast<int>(std::lround((r.yMax - r.yMin) / 20));
}

// Moving an object into a map slot changes its address, so the back-pointers of its own clip and
// of each button part's clip are set again; every move into clip.objects is followed by this call.
void CPlayer::Adopt(CClip& parent, SDisplayObject& object) {
    if (object.clip) {
        object.clip->parent = &parent;
        object.clip->owner = &object;
    }
    for (SDisplayObject& part : object.parts) {
        if (part.clip) {
            part.clip->parent = &parent;
            part.clip->owner = &part;
        }
    }
}

void CPlayer::Create(CClip& clip, SDisplayObject& object) {
    object.character = clip.movie->Find(object.characterId);
    if (object.character == nullptr) {
        m_messages.Report(clip.movie->Name() + ": character " + std::to_string(object.characterId) +
                          " is placed but not defined");
        return;
    }
    // Only sprites get a clip, one level deeper than the placing clip. Past kMaxNesting the
    // character is dropped, so a sprite holding itself stops. bornTick keeps Step from advancing
    // the new clip in the tick it appeared.
    auto makeClip = [&](SDisplayObject& o) {
        if (const auto* sprite = std::get_if<STimeline>(o.character)) {
            if (clip.nesting >= kMaxNesting) {
                m_messages.Report("sprites nested deeper than " + std::to_string(kMaxNesting) +
                                  " are not shown");
                o.character = nullptr;
                return;
            }
            o.clip = std::make_unique<CClip>();
            o.clip->nesting = clip.nesting + 1;
            o.clip->movie = clip.movie;
            o.clip->timeline = sprite;
            o.clip->bornTick = m_nTick;
        }
    };
    makeClip(object);
    // A button's records become parts, skipping undefined characters and buttons inside buttons;
    // the stable sort orders them by depth and keeps record order at equal depths.
    if (const auto* button = std::get_if<SButton>(object.character)) {
        object.parts.reserve(button->records.size());
        for (const SButtonRecord& r : button->records) {
            SDisplayObject part;
            part.depth = r.depth;
            part.characterId = r.characterId;
            part.character = clip.movie->Find(r.characterId);
            part.matrix = r.matrix;
            part.cxform = r.cxform;
            part.states = r.states;
            if (part.character == nullptr || std::holds_alternative<SButton>(*part.character)) {
                continue;
            }
            makeClip(part);
            object.parts.push_back(std::move(part));
        }
        std::stable_sort(
            object.parts.begin(), object.parts.end(),
            [](const SDisplayObject& a, const SDisplayObject& b) { return a.depth < b.depth; });
    }
}

// Applies one placement tag. reuse, passed only by Goto, holds objects taken off the list while
// frames are replayed; one found at the same depth with the same character comes back with its
// state instead of a fresh object.
void CPlayer::Place(CClip& clip, const SPlace& place, std::map<uint16_t, SDisplayObject>* reuse) {
    auto it = clip.objects.find(place.depth);
    const bool exists = it != clip.objects.end();
    // Objects a script has moved or recoloured keep their matrix and colour transform against
    // later tags.
    auto update = [&place](SDisplayObject& o) {
        if (place.matrix && !o.scripted) {
            o.matrix = *place.matrix;
        }
        if (place.cxform && !o.scripted) {
            o.cxform = *place.cxform;
        }
        if (place.ratio) {
            o.ratio = *place.ratio;
        }
        if (place.name) {
            o.name = *place.name;
        }
        if (place.clipDepth) {
            o.clipDepth = *place.clipDepth;
        }
    };
    if (place.move && exists && !place.characterId) {
        update(it->second);
        return;
    }
    if (!place.characterId) {
        return;  // a move of an empty depth
    }
    if (exists && !place.move) {
        return;  // the depth is taken: the first object stays, as other players keep it
    }
    if (reuse != nullptr) {
        const auto old = reuse->find(place.depth);
        if (old != reuse->end() && old->second.characterId == *place.characterId) {
            SDisplayObject& kept = clip.objects[place.depth] = std::move(old->second);
            reuse->erase(old);
            update(kept);
            Adopt(clip, kept);
            return;
        }
    }
    SDisplayObject object;
    object.depth = place.depth;
    object.characterId = *place.characterId;
    if (exists) {
        // A replacement keeps the old object's placement unless the tag gives its own.
        object.matrix = it->second.matrix;
        object.cxform = it->second.cxform;
        object.name = it->second.name;
        object.clipDepth = it->second.clipDepth;
    }
    update(object);
    Create(clip, object);
    SDisplayObject& placed = clip.objects[place.depth] = std::move(object);
    Adopt(clip, placed);
    // New sprites show frame 0 at once, which queues their first-frame scripts behind any queued
    // before.
    if (placed.clip) {
        ShowFrame(*placed.clip, 0);
    }
    for (SDisplayObject& part : placed.parts) {
        if (part.clip) {
            ShowFrame(*part.clip, 0);
        }
    }
}

// Out-of-range frames are ignored. Scripts are queued rather than run, so they see the frame's
// whole display list; each entry carries the clip's token, so it is dropped if the clip goes away
// first.
void CPlayer::ShowFrame(CClip& clip, int frame) {
    if (clip.timeline == nullptr || frame < 0 || frame >= clip.FrameCount()) {
        return;
    }
    clip.frame = frame;
    for (const SControl& control : clip.timeline->frames[static_cast<size_t>(frame)]) {
        if (const auto* place = std::get_if<SPlace>(&control)) {
            Place(clip, *place, nullptr);
        } else if (const auto* remove = std::get_if<SRemove>(&control)) {
            clip.objects.erase(remove->depth);
        } else if (const auto* action = std::get_if<SDoAction>(&control)) {
            m_queue.push_back({&clip, clip.token, &action->actions, clip.movie});
        }
    }
    FrameSounds(clip, frame);
}

void CPlayer::FrameSounds(CClip& clip, int frame) {
    if (!m_bSound) {
        return;
    }
    // Event sounds start first, then the clip's sound stream is told which frame is showing;
    // nothing happens unless sound is enabled.
    for (const SControl& control : clip.timeline->frames[static_cast<size_t>(frame)]) {
        if (const auto* start = std::get_if<SStartSound>(&control)) {
            m_sound.Start(clip.movie, *start);
        }
    }
    m_sound.StreamFrame(clip.movie, clip.timeline->stream, &clip, clip.token, frame);
}

void CPlayer::Goto(CClip& clip, int frame) {
    if (clip.timeline == nullptr) {
        return;
    }
    frame = std::clamp(frame, 0, clip.FrameCount() - 1);
    if (frame == clip.frame) {
        return;
    }
    // Replays a frame's places and removes without scripts or sounds; a removed object goes into
    // reuse unless one is already stashed for that depth.
    auto apply = [&](int f, std::map<uint16_t, SDisplayObject>* reuse) {
        for (const SControl& control : clip.timeline->frames[static_cast<size_t>(f)]) {
            if (const auto* place = std::get_if<SPlace>(&control)) {
                Place(clip, *place, reuse);
            } else if (const auto* remove = std::get_if<SRemove>(&control)) {
                const auto it = clip.objects.find(remove->depth);
                if (it != clip.objects.end()) {
                    if (reuse != nullptr && !reuse->contains(remove->depth)) {
                        reuse->emplace(remove->depth, std::move(it->second));
                    }
                    clip.objects.erase(it);
                }
            }
        }
    };
    // Going forward, the frames after the current one up to the target are replayed onto the live
    // list. From frame 5 to 2, all objects move into reuse, frames 0 and 1 are replayed, then
    // frame 2 runs with its scripts; whatever is left in reuse is destroyed on return, expiring
    // its tokens.
    std::map<uint16_t, SDisplayObject> reuse;
    int from = clip.frame + 1;
    if (frame < clip.frame) {
        // Back: the list is built again from the first frame; objects that stay at their depth
        // with the same character keep their state.
        reuse = std::move(clip.objects);
        clip.objects.clear();
        from = 0;
    }
    for (int f = from; f < frame; ++f) {
        apply(f, &reuse);
    }
    clip.frame = frame - 1;
    // The target frame's own tags, with its scripts.
    for (const SControl& control : clip.timeline->frames[static_cast<size_t>(frame)]) {
        if (const auto* place = std::get_if<SPlace>(&control)) {
            Place(clip, *place, &reuse);
        } else if (const auto* remove = std::get_if<SRemove>(&control)) {
            clip.objects.erase(remove->depth);
        } else if (const auto* action = std::get_if<SDoAction>(&control)) {
            m_queue.push_back({&clip, clip.token, &action->actions, clip.movie});
        }
    }
    clip.frame = frame;
    FrameSounds(clip, frame);
}

void CPlayer::Step(CClip& clip) {
    // A clip never shown starts at frame 0. Otherwise it advances only if it is playing, has more
    // than one frame and was not created this tick. Passing the last frame goes through Goto,
    // which rebuilds the list from frame 0 while keeping objects that stay.
    if (clip.frame < 0) {
        ShowFrame(clip, 0);
    } else if (clip.bornTick != m_nTick && clip.playing && clip.FrameCount() > 1) {
        const int next = clip.frame + 1;
        if (next >= clip.FrameCount()) {
            Goto(clip, 0);
        } else {
            ShowFrame(clip, next);
        }
    }
    // Children are gathered with their tokens before any is stepped, and a child whose token has
    // expired by its turn is skipped.
    std::vector<std::pair<CClip*, std::weak_ptr<int>>> children;
    for (auto& [depth, object] : clip.objects) {
        if (object.clip) {
            children.emplace_back(object.clip.get(), object.clip->token);
        }
        for (SDisplayObject& part : object.parts) {
            if (part.clip) {
                children.emplace_back(part.clip.get(), part.clip->token);
            }
        }
    }
    for (auto& [child, token] : children) {
        if (!token.expired()) {
            Step(*child);
        }
    }
}

void CPlayer::Advance() {
    ++m_nTick;
    Step(m_root);
    RunQueue();
    if (m_bSound) {
        // A frame rate of zero or less falls back to 12 frames per second.
        const double rate = FrameRate() > 0 ? FrameRate() : 12.0;
        // end(n) is the sample count after n frames, so each frame mixes the difference and
        // rounding never drifts: at 30 frames per second and 1000 samples a second, frames get 33,
        // 33 and 34.
        auto end = [rate](uint64_t n) {
            return static_cast<uint64_t>(static_cast<double>(n) * kMixRate / rate);
        };
        ++m_nSoundFrames;
        m_sound.Mix(end(m_nSoundFrames) - end(m_nSoundFrames - 1), m_frameSound);
    }
}

void CPlayer::EnableSound(FMp3Decoder mp3) {
    m_sound.SetMp3Decoder(std::move(mp3));
    m_bSound = true;
}

void CPlayer::RunActions(CClip& clip, const std::vector<uint8_t>& actions) {
    // The script may load another movie into its own timeline: its bytes stay until it ends.
    const std::shared_ptr<const CMovieDefinition> keep = clip.movie;
    CActionRunner runner(*this, clip);
    runner.Run(actions);
}

// Entries run first in, first out, and scripts may queue more that run in the same drain; past
// kMaxQueuedPerTick the rest are dropped.
void CPlayer::RunQueue() {
    size_t ran = 0;
    while (!m_queue.empty()) {
        if (++ran > kMaxQueuedPerTick) {
            m_messages.Report("scripts kept running within one frame and were stopped");
            m_queue.clear();
            break;
        }
        const SQueued next = m_queue.front();
        m_queue.erase(m_queue.begin());
        if (!next.token.expired()) {
            RunActions(*next.clip, *next.actions);
        }
    }
}

// Loads a movie into a clip in place of its timeline. Failures are reported and leave the clip as
// it was. On success the objects and variables are cleared and frame 0 shows, with bornTick
// preventing a second advance this tick.
bool CPlayer::LoadInto(CClip& clip, const std::string& url) {
    if (clip.nesting >= kMaxNesting) {
        m_messages.Report("movies loaded deeper than " + std::to_string(kMaxNesting) +
                          " levels are not shown");
        return false;
    }
    std::optional<std::vector<uint8_t>> bytes;
    if (m_loader) {
        bytes = m_loader(url);
    }
    if (!bytes) {
        m_messages.Report("cannot load the movie " + url);
        return false;
    }
    std::shared_ptr<const CMovieDefinition> movie;
    try {
        movie = CMovieDefinition::Read(*bytes, url, m_messages);
    } catch (const CPlayerError& error) {
        m_messages.Report(error.what());
        return false;
    }
    clip.objects.clear();
    clip.variables.clear();
    // Scripts the old timeline queued do not run on the new one.
    clip.token = std::make_shared<int>(0);
    clip.movie = movie;
    clip.timeline = &movie->Root();
    clip.frame = -1;
    clip.playing = true;
    clip.bornTick = m_nTick;
    ShowFrame(clip, 0);
    return true;
}

// Gives the button object a reference names, or null when the clip is gone or its depth no longer
// holds a button.
SDisplayObject* CPlayer::Resolve(const SButtonRef& ref) const {
    if (ref.clip == nullptr || ref.token.expired()) {
        return nullptr;
    }
    const auto it = ref.clip->objects.find(ref.depth);
    if (it == ref.clip->objects.end() || it->second.character == nullptr ||
        !std::holds_alternative<SButton>(*it->second.character)) {
        return nullptr;
    }
    return &it->second;
}

// Searches from the topmost depth down, skipping hidden, undefined and mask objects, and recurses
// into sprites with their matrix composed onto toStage. The first button HitButton accepts at the
// mouse position, scaled by 20, wins.
bool CPlayer::FindButton(CClip& clip, const SMatrix& toStage, SButtonRef& found) {
    for (auto it = clip.objects.rbegin(); it != clip.objects.rend(); ++it) {
        SDisplayObject& object = it->second;
        if (!object.visible || object.character == nullptr || object.clipDepth != 0) {
            continue;
        }
        const SMatrix m = toStage * object.matrix;
        if (std::holds_alternative<SButton>(*object.character)) {
            if (HitButton(object, m, m_mouseX * 20, m_mouseY * 20)) {
                found = {&clip, clip.token, object.depth};
                return true;
            }
        } else if (object.clip && FindButton(*object.clip, m, found)) {
            return true;
        }
    }
    return false;
}

void CPlayer::SetButtonState(const SButtonRef& ref, uint8_t state) {
    if (SDisplayObject* button = Resolve(ref)) {
        button->buttonState = state;
    }
}

void CPlayer::ButtonEvent(const SButtonRef& ref, uint16_t condition) {
    const SDisplayObject* object = Resolve(ref);
    if (object == nullptr) {
        return;
    }
    for (const SButtonCondition& c : std::get<SButton>(*object->character).conditions) {
        // Every condition sharing a bit with the transition is queued; the key code above bit 9 is
        // masked out.
        if ((c.conditions & condition & 0x1FFu) != 0) {
            m_queue.push_back({ref.clip, ref.token, &c.actions, ref.clip->movie});
        }
    }
}

void CPlayer::MouseMove(double x, double y) {
    m_mouseX = x;
    m_mouseY = y;
    // Dragging maps the mouse into the dragged clip's parent space: the owners' matrices from the
    // parent up the chain are composed and inverted, and raw stage values are used when that
    // fails.
    if (m_pDrag != nullptr && !m_dragToken.expired() && m_pDrag->owner != nullptr) {
        double px = x * 20, py = y * 20;
        SMatrix toParent;
        SMatrix parentToStage;
        for (CClip* c = m_pDrag->parent; c != nullptr && c->owner != nullptr; c = c->parent) {
            parentToStage = c->owner->matrix * parentToStage;
        }
        if (parentToStage.Invert(toParent)) {
            toParent.Apply(x * 20, y * 20, px, py);
        }
        // The drag offset is added, then the limit clamps; the upper bound is raised to the lower
        // one, so a reversed rectangle still gives std::clamp a valid range.
        px += m_dragDX;
        py += m_dragDY;
        if (m_bDragLimit) {
            px = std::clamp(px, m_dragLimit.xMin, std::max(m_dragLimit.xMin, m_dragLimit.xMax));
            py = std::clamp(py, m_dragLimit.yMin, std::max(m_dragLimit.yMin, m_dragLimit.yMax));
        }
        m_pDrag->owner->matrix.tx = px;
        m_pDrag->owner->matrix.ty = py;
        m_pDrag->owner->scripted = true;
    }
    SButtonRef over;
    FindButton(m_root, SMatrix{}, over);
    // The hover counts as unchanged only when both references resolve to the same live button.
    const bool same = Resolve(over) != nullptr && Resolve(over) == Resolve(m_hover);
    if (!same) {
        // Leaving fires OverDownToOutDown if the button was pressed, else OverUpToIdle. A new
        // button is entered only with the mouse up; while the mouse is down the hover is cleared.
        if (Resolve(m_hover) != nullptr) {
            ButtonEvent(m_hover, m_bHoverPressed ? kCondOverDownToOutDown : kCondOverUpToIdle);
            SetButtonState(m_hover, 1);
        }
        if (!m_bMouseDown && Resolve(over) != nullptr) {
            ButtonEvent(over, kCondIdleToOverUp);
            SetButtonState(over, 2);
        }
        m_hover = m_bMouseDown ? SButtonRef{} : over;
        m_bHoverPressed = false;
    }
    RunQueue();
}

void CPlayer::MouseDown() {
    m_bMouseDown = true;
    if (Resolve(m_hover) != nullptr) {
        m_bHoverPressed = true;
        SetButtonState(m_hover, 4);
        ButtonEvent(m_hover, kCondOverUpToOverDown);
    }
    RunQueue();
}

void CPlayer::MouseUp() {
    m_bMouseDown = false;
    if (m_bHoverPressed && Resolve(m_hover) != nullptr) {
        SetButtonState(m_hover, 2);
        ButtonEvent(m_hover, kCondOverDownToOverUp);
    } else if (m_bHoverPressed) {
        ButtonEvent(m_hover, kCondOutDownToIdle);
    }
    m_bHoverPressed = false;
    RunQueue();
}

// Walks the whole tree, sprites included, and queues every button condition whose bits above bit 9
// equal key.
void CPlayer::KeyButtons(CClip& clip, uint8_t key, std::vector<SButtonRef>& out) {
    for (auto& [depth, object] : clip.objects) {
        if (object.character == nullptr) {
            continue;
        }
        if (const auto* button = std::get_if<SButton>(object.character)) {
            for (const SButtonCondition& c : button->conditions) {
                if ((c.conditions >> 9) == key) {
                    m_queue.push_back({&clip, clip.token, &c.actions, clip.movie});
                }
            }
        } else if (object.clip) {
            KeyButtons(*object.clip, key, out);
        }
    }
}

void CPlayer::KeyPress(uint8_t key) {
    std::vector<SButtonRef> unused;
    KeyButtons(m_root, key, unused);
    RunQueue();
}

// Resolves parts separated by '/' or '.'. A leading '/' starts at the root, and empty parts and
// this are skipped. .., _parent, _root and _level0 match in any case, and other names go to Child.
// An unknown name gives null and ends the walk. "/a/../b" visits root, a, root again, then b.
CClip* CPlayer::Target(CClip& base, const std::string& path) {
    CClip* c = &base;
    size_t i = 0;
    if (!path.empty() && path[0] == '/') {
        c = &m_root;
        i = 1;
    }
    while (c != nullptr && i <= path.size()) {
        size_t end = path.find_first_of("/.", i);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string part = path.substr(i, end - i);
        // ".." is one part, not two separators.
        if (part.empty() && end < path.size() && path.compare(end, 2, "..") == 0) {
            part = "..";
            end += 2;
        }
        i = end + 1;
        if (part.empty() || part == "this") {
            continue;
        }
        const std::string lower = LowerCase(part);
        if (lower == ".." || lower == "_parent") {
            c = c->parent;
        } else if (lower == "_root" || lower == "_level0") {
            c = &m_root;
        } else {
            c = c->Child(part);
        }
    }
    return c;
}

// Splits target from name at the last colon; otherwise the last dot does, unless another dot
// precedes it. "_root.a.count" gives target _root.a and name count; with no separator the whole
// path is a name on base.
bool CPlayer::SplitVariable(CClip& base, const std::string& path, CClip*& clip, std::string& name) {
    size_t split = path.rfind(':');
    if (split == std::string::npos) {
        split = path.rfind('.');
        if (split != std::string::npos && split > 0 && path[split - 1] == '.') {
            split = std::string::npos;
        }
    }
    if (split == std::string::npos) {
        clip = &base;
        name = path;
        return true;
    }
    clip = Target(base, path.substr(0, split));
    name = path.substr(split + 1);
    return clip != nullptr;
}

SValue CPlayer::ReadVariable(CClip& base, const std::string& path) {
    CClip* clip = nullptr;
    std::string name;
    if (!SplitVariable(base, path, clip, name)) {
        return {};
    }
    // Names are stored lower-cased, so lookups ignore case; unknown names read as an empty SValue.
    const auto it = clip->variables.find(LowerCase(name));
    return it == clip->variables.end() ? SValue{} : it->second;
}

void CPlayer::WriteVariable(CClip& base, const std::string& path, const SValue& value) {
    CClip* clip = nullptr;
    std::string name;
    // An empty name or an unresolved target writes nothing; otherwise the variable is created or
    // replaced.
    if (SplitVariable(base, path, clip, name) && !name.empty()) {
        clip->variables[LowerCase(name)] = value;
    }
}

std::string CPlayer::GetVariable(const std::string& path) {
    return ReadVariable(m_root, path).ToString();
}

void CPlayer::SetVariable(const std::string& path, const std::string& value) {
    WriteVariable(m_root, path, SValue::String(value));
}

void CPlayer::SetVisible(const std::string& target, bool visible) {
    CClip* clip = Target(m_root, target);
    if (clip != nullptr && clip->owner != nullptr && clip->parent != nullptr) {
        clip->owner->visible = visible;
    }
}

// Device fonts come from the host callback once per name, bold and italic combination and are
// cached, a null result included; returned pointers live as long as their cache entry.
void CPlayer::Render(SPicture& picture) {
    CFrameRenderer renderer(
        *m_pMovie,
        [this](CClip& clip, const std::string& path) { return ReadVariable(clip, path); },
        m_messages,
        [this](const SFont& named) -> const SFont* {
            if (!m_deviceFonts) {
                return nullptr;
            }
            const auto key = std::make_tuple(named.name, named.bold, named.italic);
            auto it = m_deviceFontCache.find(key);
            if (it == m_deviceFontCache.end()) {
                it = m_deviceFontCache.emplace(key, m_deviceFonts(named)).first;
            }
            return it->second.get();
        });
    renderer.Render(m_root, picture, m_scaleMode);
}

// Inverts the stage-to-picture mapping for this size and scale mode, then divides by 20 to give
// stage pixels; returns false when the mapping cannot be inverted.
bool CPlayer::PictureToStage(double x, double y, int width, int height, double& stageX,
                             double& stageY) const {
    SMatrix inverse;
    if (!StageToPicture(m_pMovie->Stage(), width, height, m_scaleMode).Invert(inverse)) {
        return false;
    }
    inverse.Apply(x, y, stageX, stageY);
    stageX /= 20;
    stageY /= 20;
    return true;
}
