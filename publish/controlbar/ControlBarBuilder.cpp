/*
 * Builds the player control bar's shapes, buttons, sprites and action scripts into frames 0 and 1
 * of the control sprite's timeline. BuildBar stores the inputs, sizes the layout, then places the
 * panel, the seek track and thumb, each button, the time fields and the volume slider at fixed
 * layers, and adds the frame scripts last. Each created object goes through Keep, which owns it in
 * m_objects while frames and buttons refer to it. At run time the pieces work together through
 * variables under /control such as position, seek_flag, keep_playing and playing, and through the
 * thumb sprites' movethumb and movevol flags.
 */
#include "publish/controlbar/ControlBarBuilder.h"

#include <algorithm>
#include <string>

#include "editor/bubble/BubbleFont.h"
#include "editor/bubble/BubbleGui.h"
#include "project/model/LogFont.h"
#include "publish/BubbleGlyphs.h"
#include "publish/MovieLayers.h"
#include "publish/ScriptBuilder.h"
#include "publish/SeekControl.h"
#include "publish/controlbar/BarFaces.h"
#include "swf/SwfAction.h"
#include "swf/SwfButton.h"
#include "swf/SwfEditText.h"
#include "swf/SwfFont.h"
#include "swf/SwfMovie.h"
#include "swf/SwfShapeObject.h"
#include "swf/SwfSpriteObject.h"

namespace {

// SWF button key codes for Left arrow, Right arrow, Delete and Space, handed to AddScript so that
// a key press runs the same actions as a click.
constexpr uint8_t kKeyLeft = 1;
constexpr uint8_t kKeyRight = 2;
constexpr uint8_t kKeyDelete = 6;
constexpr uint8_t kKeySpace = 32;
// The SWF StringEquals action; the frame scripts use it to test whether playing_movie is still
// empty.
constexpr uint8_t kActionStringEquals = 0x13;
// The time text's height in pixels, and also the size its embedded glyphs are drawn at; fields
// scale it by nTwips.
constexpr int32_t kTimeFontPixels = 13;

// Layers inside the control sprite; the chapter index lies above them all.
constexpr uint16_t kLayerPanel = 10;
constexpr uint16_t kLayerTrack = 20;
constexpr uint16_t kLayerLoading = 21;
constexpr uint16_t kLayerTime = 25;
// The thumb lies above the track button, so a press on the thumb drags it instead of seeking.
constexpr uint16_t kLayerThumb = 40;
constexpr uint16_t kLayerButtons = 100;
// A button on layer L draws its symbol on L + 100, so symbols lie above every button face while
// there are fewer than 100 buttons.
constexpr uint16_t kLayerSymbols = 200;
constexpr uint16_t kLayerVolume = 300;
// The highest of these layers.
constexpr uint16_t kLayerPause = 60005;

// SWF property indices for GetProperty and SetProperty: _currentframe, _totalframes, _framesloaded
// and _xmouse.
enum : int {
    kPropCurrentFrame = 4,
    kPropTotalFrames = 5,
    kPropFramesLoaded = 12,
    kPropXMouse = 20
};

// Pushes a float literal, for values such as the thumb's travel that an integer push would
// truncate.
CScriptBuilder& PushFloat(CScriptBuilder& s, float value) {
    s.List().Add(CSwfActionPush::Float(value));
    return s;
}

// "name" = value of the expression the caller pushed after the name.
CScriptBuilder SetAdd(const std::string& name, const std::string& from, int32_t delta) {
    CScriptBuilder s;
    // Pushes name, reads from, adds delta and stores the sum, so SetAdd("p", "p", 5) raises p by
    // 5.
    s.Push(name).Get(from).PushInt(delta).Code(kActionAdd).Code(kActionSetVariable);
    return s;
}

// Seeks after the previous or next button: a talk bubble's target wins over the step, and the
// target is then used up.
CScriptBuilder StepScript(bool next, int32_t step, uint32_t total, bool continuePlaying) {
    const std::string pos = "/control:position";
    const std::string flag = next ? "/control:next_flag" : "/control:prev_flag";
    CScriptBuilder s;
    // The actions run against the timeline named by playing_movie; the absolute /control: paths
    // still reach the bar's own variables.
    s.TargetOf("playing_movie");
    // First the plain step: position ± step, for example 980 + 50 = 1030 for next.
    s.List().Append(std::move(SetAdd(pos, pos, next ? step : -step).List()));
    CScriptBuilder target;
    target.Push(pos).Get(next ? "/control:next_pos" : "/control:prev_pos");
    target.Code(kActionSetVariable);
    target.Set(flag, "0").Set("/control:keep_playing", "1");
    // When the bubble's flag is set, its stored target replaces the stepped position. The flag is
    // then cleared so the next press steps normally, and keep_playing is set.
    s.IfSet(flag, std::move(target));
    CScriptBuilder clamp;
    if (next) {
        // Next: a position that is not below total becomes total, so 1030 in a 1000-frame movie
        // becomes 1000.
        s.Get(pos).PushInt(int32_t(total)).Code(kActionLess).Code(kActionNot);
        clamp.Set(pos, std::to_string(total));
    } else {
        // Previous: when 0 is not below position, that is when position ≤ 0, it becomes 1.
        // Positions thus stay in 1..total.
        s.PushInt(0).Get(pos).Code(kActionLess).Code(kActionNot);
        clamp.Set(pos, "1");
    }
    s.IfTrue(std::move(clamp));
    // While seek_flag is set, the frame scripts stop moving the thumb and time after the movie.
    s.Set("/control:seek_flag", "1");
    if (continuePlaying) {
        s.Set("/control:keep_playing", "1");
    }
    // Target("") sends later actions back to the button's own timeline.
    s.Target("");
    return s;
}

CScriptBuilder PlayScript() {
    CScriptBuilder s;
    // playing is set before Play, so the frame scripts and the Space toggle read the new state.
    s.TargetOf("playing_movie").Set("/control:playing", "1").Play().Target("");
    return s;
}

CScriptBuilder StopScript(const std::string& targetPrefix) {
    CScriptBuilder s;
    // With no prefix the target is playing_movie itself. With a prefix the target name is built at
    // run time: from inside stopbutton, "../" plus the value of ../:playing_movie, "../", gives
    // "../../".
    if (targetPrefix.empty()) {
        s.TargetOf("playing_movie");
    } else {
        s.Push(targetPrefix).Get(targetPrefix + ":playing_movie").Code(kActionStringAdd);
        s.Code(kActionSetTarget2);
    }
    s.Set("/control:playing", "0").Stop().Target("");
    return s;
}

void AddScript(CSwfButton& button, CScriptBuilder&& script, uint8_t key) {
    for (auto& record : script.List().TakeAll()) {
        // Each record is attached for a release over the button, together with the key code, so a
        // click and the key run the same actions.
        button.AddRecord(std::move(record), kCondOverDownToOverUp, key);
    }
}

// A drag ends on release over the thumb and on release outside it.
void AddRelease(CSwfButton& button, CScriptBuilder&& script) {
    bool first = true;
    for (auto& record : script.List().TakeAll()) {
        button.AddRecord(std::move(record), first ? kCondOutDownToIdle : kCondOverDownToOverUp);
        first = false;
    }
}

// StartDrag of the timeline the script runs in, its _x kept in 0..travel and _y at 0.
CScriptBuilder StartDrag(float travel) {
    CScriptBuilder s;
    // Stack from bottom to top: x1 = 0, y1 = 0, x2 = travel, y2 = 0, constrain = 1, lock-centre =
    // 0, and the target "" for this timeline. StartDrag pops them in reverse order.
    s.PushInt(0).PushInt(0);
    PushFloat(s, travel);
    s.PushInt(0).PushInt(1).PushInt(0).Push("").Code(kActionStartDrag);
    return s;
}

// The time's digits and colons draw from outlines carried in the movie, so the time looks the
// same in every player, whatever fonts its system has; without a font engine the player's own
// font of that name draws them.
std::unique_ptr<CSwfFont> TimeFont() {
    if (!EnsureBubbleGui()) {
        return std::make_unique<CSwfFont>("arial", false, false);
    }
    CLogFont look = CLogFont::Default();
    look.SetFaceName("Arial");
    // Only the characters a time text can hold are embedded: digits, colon, slash and space, as in
    // "/ 1:05".
    return MakeEmbeddedFont(CBubbleFont(look, -kTimeFontPixels), "arial", false, false,
                            u"0123456789:/ ");
}

}  // namespace

CControlBarBuilder::CControlBarBuilder() = default;

CControlBarBuilder::~CControlBarBuilder() = default;

void CControlBarBuilder::BuildBar(CSwfMovie& control, const SBarInputs& inputs) {
    m_in = inputs;
    // A zero frame count becomes 1, and the frame rate is floored at 1 below, so the step, the
    // divisions by the rate and by N − 1, and the end position stay defined.
    m_in.nTotalFrames = std::max(1u, m_in.nTotalFrames);
    const STimeDisplay time =
        TimeDisplayFor(double(m_in.nTotalFrames) / std::max(1, m_in.nFrameRate));
    // The layout takes the time display's width: 32 px for a movie under ten minutes, 43 under an
    // hour and 50 beyond.
    m_layout = LayoutBar(m_in.nWidth, m_in.size, m_in.switches, time.nWidth);
    control.GetFrame(1);
    AddPanel(control);
    AddTrack(control);
    // Each ordinary button takes the next layer up from 100; the pause slot becomes its own sprite
    // on kLayerPause instead.
    uint16_t layer = kLayerButtons;
    for (const SBarLayout::SSlot& slot : m_layout.buttons) {
        if (slot.kind == kButtonPause) {
            AddPauseSprite(control, slot);
        } else {
            AddButton(control, slot, layer++);
        }
    }
    if (m_in.switches.bTime) {
        AddTime(control);
    }
    if (m_in.switches.bVolume) {
        AddVolume(control);
    }
    // Added last, after every sprite and field the scripts name (thumb, loading, playtime,
    // playsymbol, volume_thumb) has been placed.
    AddFrameScripts(control);
}

void CControlBarBuilder::AddPanel(CSwfMovie& control) {
    const SBarRect& p = m_layout.panel;
    auto& panel =
        Keep(std::make_unique<CSwfRectangle>(X(p.x), Y(p.y), X(p.x + p.w) - 1, Y(p.y + p.h) - 1));
    panel.SetFillColor(SwfColorFromRef(m_in.colors[5]));
    panel.SetLineColor(SwfColorFromRef(m_in.colors[1]));
    // The outline is one pixel wide, which is nTwips twips.
    panel.SetLineWidth(m_in.nTwips);
    panel.SetLayer(kLayerPanel);
    control.GetFrame(0).AddObject(panel);
}

CSwfObject& CControlBarBuilder::Face(const SBarRect& rc, uint32_t fill) {
    // Every face shares the bar's drawn style, colours and bevel; only the rectangle and the fill
    // differ between states.
    SFaceLook look{m_in.size.style, m_in.colors, m_in.nTwips, m_in.size.nBevel};
    return Keep(MakeFace(look, X(rc.x), Y(rc.y), X(rc.x + rc.w), Y(rc.y + rc.h), fill));
}

std::vector<CSwfObject*> CControlBarBuilder::AddSymbol(CSwfMovie& timeline, uint32_t frame,
                                                       EBarButton kind, const SBarRect& rc,
                                                       uint16_t layer) {
    std::vector<CSwfObject*> shapes;
    // The symbol is a square of side SymbolSide, centred in the slot. For a slot 25 px wide, side
    // 17 and 20 twips a pixel, (500 − 340) / 2 = 80 twips, which is 4 px in from the left.
    const int32_t side = SymbolSide(rc, m_in.size.nSymbol);
    const int32_t left = X(rc.x) + (X(rc.w) - X(side)) / 2;
    // The height difference uses X, not Y, because Y would add the bar's top offset to a length.
    const int32_t top = Y(rc.y) + (X(rc.h) - X(side)) / 2;
    for (const TUnitPolygon& polygon : ButtonSymbol(kind)) {
        std::vector<SSwfPoint> points;
        for (const SUnitPoint& p : polygon) {
            // Unit polygon points run 0..1 across the symbol; they are scaled by the side in twips
            // and shifted to the square's corner.
            points.push_back(
                {left + int32_t(p.x * float(X(side))), top + int32_t(p.y * float(X(side)))});
        }
        auto& shape = Keep(std::make_unique<CSwfPath>(points));
        shape.SetFillColor(SwfColorFromRef(m_in.colors[0]));
        shape.SetLineWidth(0);
        shape.SetLayer(layer);
        timeline.GetFrame(frame).AddObject(shape);
        // The shapes are returned so that a caller can take them out of later frames.
        shapes.push_back(&shape);
    }
    return shapes;
}

void CControlBarBuilder::AddButton(CSwfMovie& control, const SBarLayout::SSlot& slot,
                                   uint16_t layer) {
    CSwfObject& up = Face(slot.rc, m_in.colors[2]);
    CSwfObject& over = Face(slot.rc, m_in.colors[3]);
    CSwfObject& down = Face(slot.rc, m_in.colors[4]);
    auto& button = Keep(std::make_unique<CSwfButton>(up, over, down, up));
    // The previous/next step is a twentieth of the movie, kept between 1 and 200 frames: 100
    // frames step 5, 10 frames step 1, 10000 frames step 200.
    const int32_t step = int32_t(std::clamp(m_in.nTotalFrames / 20, 1u, 200u));
    const std::string total = std::to_string(m_in.nTotalFrames);
    switch (slot.kind) {
        case kButtonStart: {
            CScriptBuilder s;
            // Start seeks to frame 1 and End to frame N; each only sets position and seek_flag.
            s.TargetOf("playing_movie").Set("/control:position", "1");
            s.Set("/control:seek_flag", "1").Target("");
            AddScript(button, std::move(s), 0);
            break;
        }
        case kButtonEnd: {
            CScriptBuilder s;
            s.TargetOf("playing_movie").Set("/control:position", total);
            s.Set("/control:seek_flag", "1").Target("");
            AddScript(button, std::move(s), 0);
            break;
        }
        case kButtonPrevious:
        case kButtonNext: {
            const bool next = slot.kind == kButtonNext;
            AddScript(button, StepScript(next, step, m_in.nTotalFrames, m_in.bContinuePlaying),
                      next ? kKeyRight : kKeyLeft);
            break;
        }
        case kButtonPlay: {
            // Space toggles: while the movie plays it pauses it, so that one key serves both.
            CScriptBuilder pause = StopScript("");
            CScriptBuilder play = PlayScript();
            // Without stop-at-end, pressing play also runs the stopbutton sprite from frame 4,
            // where its pause button shows. Pausing sends it back to frame 0, where nothing is
            // placed.
            if (!m_in.switches.bStopEnd) {
                play.Target("stopbutton").Goto(4).Play().Target("");
                pause.Target("stopbutton").Goto(0).Target("");
            }
            CScriptBuilder s;
            s.Get("/control:playing").IfElse(std::move(pause), std::move(play));
            AddScript(button, std::move(s), kKeySpace);
            break;
        }
        case kButtonStop:
            AddScript(button, StopScript(""), kKeyDelete);
            break;
        case kButtonInfo: {
            CScriptBuilder s;
            s.Target("/infobox").Play().Target("");
            AddScript(button, std::move(s), 0);
            break;
        }
        case kButtonVolume: {
            CScriptBuilder s;
            s.Target("volume_slide").Play().Target("");
            AddScript(button, std::move(s), 0);
            break;
        }
        case kButtonPause:
            break;
    }
    button.SetLayer(layer);
    control.GetFrame(0).AddObject(button);
    // The symbol layer keeps the button's offset from 100 on top of 200, so button 103 gets symbol
    // layer 203.
    const auto symbolLayer = uint16_t(layer + (kLayerSymbols - kLayerButtons));
    // With stop-at-end, the play button carries the play/pause toggle symbol instead of a fixed
    // play symbol.
    if (slot.kind == kButtonPlay && m_in.switches.bStopEnd) {
        AddPlayPauseSymbol(control, slot.rc, symbolLayer);
    } else {
        AddSymbol(control, 0, slot.kind, slot.rc, symbolLayer);
    }
}

void CControlBarBuilder::AddPlayPauseSymbol(CSwfMovie& control, const SBarRect& rc,
                                            uint16_t layer) {
    // The toggle shows what a press does: its frame 0 the play symbol, its frame 1 the pause
    // symbol; the bar's frame scripts pick the frame from "playing".
    auto timeline = control.NewTimeline();
    timeline->SetFrameRate(control.FrameRate());
    // The play shapes sit on layer 1 in frame 0 and are removed in frame 1, so frame 1 shows only
    // the pause shapes on layer 2.
    for (CSwfObject* play : AddSymbol(*timeline, 0, kButtonPlay, rc, 1)) {
        timeline->GetFrame(1).RemoveObject(*play);
    }
    AddSymbol(*timeline, 1, kButtonPause, rc, 2);
    // Each frame stops, so the sprite stays on whichever frame the bar's scripts last sent it to.
    for (uint32_t frame : {0u, 1u}) {
        CScriptBuilder s;
        s.Stop();
        s.AddTo(timeline->GetFrame(frame));
    }
    auto& sprite =
        Keep(std::make_unique<CSwfSpriteObject>(std::move(timeline), CSwfString("playsymbol")));
    sprite.SetLayer(layer);
    control.GetFrame(0).AddObject(sprite);
}

void CControlBarBuilder::AddPauseSprite(CSwfMovie& control, const SBarLayout::SSlot& slot) {
    auto timeline = control.NewTimeline();
    timeline->SetFrameRate(control.FrameRate());
    CSwfMovie& t = *timeline;
    // Frames 2 and 6 read the bar's playing flag. When it is off, the sprite goes back to frame 0,
    // where nothing is placed, and plays on, so it keeps checking. Frames 3 and 7 send it to frame
    // 4, where the pause button shows, so frames 4–7 loop while the movie plays.
    for (uint32_t frame : {2u, 6u}) {
        CScriptBuilder back;
        back.Goto(0);
        CScriptBuilder s;
        s.Get("../:playing").Code(kActionNot).IfTrue(std::move(back)).Play();
        s.AddTo(t.GetFrame(frame));
    }
    for (uint32_t frame : {3u, 7u}) {
        CScriptBuilder s;
        s.Goto(4).Play();
        s.AddTo(t.GetFrame(frame));
    }
    CSwfObject& up = Face(slot.rc, m_in.colors[2]);
    CSwfObject& over = Face(slot.rc, m_in.colors[3]);
    CSwfObject& down = Face(slot.rc, m_in.colors[4]);
    auto& button = Keep(std::make_unique<CSwfButton>(up, over, down, up));
    // A press stops the movie through the "../" prefix and hides this sprite by going to frame 0.
    CScriptBuilder pause = StopScript("../");
    pause.Goto(0);
    AddScript(button, std::move(pause), 0);
    button.SetLayer(1);
    t.GetFrame(4).AddObject(button);
    // The pause symbol on layer 2 draws above the button on layer 1.
    AddSymbol(t, 4, kButtonPause, slot.rc, 2);
    auto& sprite =
        Keep(std::make_unique<CSwfSpriteObject>(std::move(timeline), CSwfString("stopbutton")));
    sprite.SetLayer(kLayerPause);
    control.GetFrame(0).AddObject(sprite);
}

void CControlBarBuilder::AddTrack(CSwfMovie& control) {
    const SBarRect& tr = m_layout.track;
    const int32_t g = m_in.size.nButton;
    auto& track = Keep(std::make_unique<CSwfRoundRect>(X(tr.x), Y(tr.y), X(tr.x + tr.w),
                                                       Y(tr.y + tr.h), X(g / 2)));
    track.SetFillColor(SwfColorFromRef(m_in.colors[2]));
    track.SetLineColor(SwfColorFromRef(m_in.colors[1]));
    track.SetLineWidth(m_in.nTwips);
    AddTrackSeek(control, track);

    // The loading indicator grows from the track's left end as the movie loads.
    auto loadingTimeline = control.NewTimeline();
    // The loading fill is inset max(1, h / 4) px on each side: a 7 px track insets 1 and a 12 px
    // track insets 3.
    const int32_t inset = std::max(1, tr.h / 4);
    auto& fill =
        Keep(std::make_unique<CSwfRectangle>(0, 0, X(tr.w - 2 * inset), X(tr.h - 2 * inset)));
    fill.SetFillColor(SwfColorFromRef(m_in.colors[3], 160));
    fill.SetLineWidth(0);
    loadingTimeline->GetFrame(0).AddObject(fill);
    auto& loading =
        Keep(std::make_unique<CSwfSpriteObject>(std::move(loadingTimeline), CSwfString("loading")));
    loading.SetTranslate(X(tr.x + inset), Y(tr.y + inset));
    loading.SetLayer(kLayerLoading);
    control.GetFrame(0).AddObject(loading);

    // The thumb sprite lies at the origin, so that its _x is the thumb's way along the track.
    auto thumbTimeline = control.NewTimeline();
    const SBarRect& th = m_layout.thumb;
    const SThumbEdge edge = ThumbEdge(m_in.colors);
    auto thumbFace = [&](uint32_t fill) -> CSwfObject& {
        auto& face = Keep(std::make_unique<CSwfRoundRect>(X(th.x), Y(th.y), X(th.x + th.w),
                                                          Y(th.y + th.h), X(m_in.size.nBevel)));
        face.SetFillColor(SwfColorFromRef(fill));
        face.SetLineColor(SwfColorFromRef(edge.color, edge.alpha));
        face.SetLineWidth(m_in.nTwips);
        return face;
    };
    // The up face also serves as the hit area.
    CSwfObject& up = thumbFace(m_in.colors[2]);
    auto& button = Keep(
        std::make_unique<CSwfButton>(up, thumbFace(m_in.colors[3]), thumbFace(m_in.colors[4]), up));
    CScriptBuilder press;
    // Setting movethumb to 1 on press stops the frame scripts from moving the thumb away from the
    // pointer during a drag.
    press.Set("movethumb", "1");
    press.List().Append(
        std::move(StartDrag(float(m_layout.nTravel) / float(m_in.Divisor())).List()));
    for (auto& record : press.List().TakeAll()) {
        button.AddRecord(std::move(record), kCondOverUpToOverDown);
    }
    button.NextCondition();
    CScriptBuilder release;
    // Release ends the drag, clears movethumb and sets seek_flag, so the frame scripts keep their
    // hands off the thumb while the new place is taken up.
    release.Code(kActionEndDrag).Set("movethumb", "0").Set("/control:seek_flag", "1");
    if (m_in.bContinuePlaying) {
        release.Set("/control:keep_playing", "1");
    }
    AddRelease(button, std::move(release));
    thumbTimeline->GetFrame(0).AddObject(button);
    // Frame 0 starts movethumb at 0 and frame 1 stops, so the sprite does not loop back and reset
    // the flag in the middle of a drag.
    CScriptBuilder first;
    first.Set("movethumb", "0");
    first.AddTo(thumbTimeline->GetFrame(0));
    CScriptBuilder second;
    second.Stop();
    second.AddTo(thumbTimeline->GetFrame(1));
    auto& thumb =
        Keep(std::make_unique<CSwfSpriteObject>(std::move(thumbTimeline), CSwfString("thumb")));
    thumb.SetLayer(kLayerThumb);
    control.GetFrame(0).AddObject(thumb);
}

void CControlBarBuilder::AddTrackSeek(CSwfMovie& control, CSwfObject& track) {
    // The pressed place, as the thumb's centre would stand there, gives the position; the thumb
    // lies above the track, so a press on it still drags it.
    const SBarRect& th = m_layout.thumb;
    const int32_t total = int32_t(m_in.nTotalFrames);
    const std::string pos = "/control:position";
    CScriptBuilder s;
    // position = int((_xmouse·Divisor − thumb centre)·max(1, N − 1) / travel) + 1. With a thumb
    // centre of 65, travel 200 and N 401, a press at 165 gives 100·400/200 + 1 = 201.
    s.Push(pos).Push("").PushInt(kPropXMouse).Code(kActionGetProperty);
    s.PushInt(m_in.Divisor()).Code(kActionMultiply).PushInt(th.x + th.w / 2);
    s.Code(kActionSubtract).PushInt(std::max(1, total - 1)).Code(kActionMultiply);
    s.PushInt(m_layout.nTravel).Code(kActionDivide).Code(kActionToInteger).PushInt(1);
    s.Code(kActionAdd).Code(kActionSetVariable);
    CScriptBuilder first;
    first.Set(pos, "1");
    // Below 1 becomes 1, and N or more becomes N: a press at 40 gives −50 + 1 = −49, so the
    // position becomes 1.
    s.Get(pos).PushInt(1).Code(kActionLess).IfTrue(std::move(first));
    CScriptBuilder last;
    last.Set(pos, std::to_string(total));
    s.Get(pos).PushInt(total).Code(kActionLess).Code(kActionNot).IfTrue(std::move(last));
    s.Set("/control:seek_flag", "1");
    if (m_in.bContinuePlaying) {
        s.Set("/control:keep_playing", "1");
    }
    // The track shape serves as all four button states, so it looks the same under the pointer and
    // is its own hit area.
    auto& button = Keep(std::make_unique<CSwfButton>(track, track, track, track));
    AddScript(button, std::move(s), 0);
    button.SetLayer(kLayerTrack);
    control.GetFrame(0).AddObject(button);
}

void CControlBarBuilder::AddTotalTime(CSwfMovie& control, CSwfFont& font) {
    const SBarRect& rc = m_layout.total;
    const double seconds = double(m_in.nTotalFrames) / std::max(1, m_in.nFrameRate);
    // The total reads "/ " plus the length, so 125 s in the "0:00" form gives "/ 2:05".
    const std::string text = "/ " + FormatBarTime(int64_t(seconds), TimeDisplayFor(seconds));
    auto& field =
        Keep(std::make_unique<CSwfEditText>(X(rc.x), Y(rc.y), X(rc.x + rc.w), Y(rc.y + rc.h),
                                            std::u16string(text.begin(), text.end())));
    field.SetFont(font);
    field.SetVariableName("totaltime");
    field.SetTextColor(SwfColorFromRef(TimeColor()));
    field.SetFontHeight(uint16_t(kTimeFontPixels * m_in.nTwips));
    field.SetEditable(false);
    field.SetLayer(kLayerTime);
    control.GetFrame(0).AddObject(field);
}

uint32_t CControlBarBuilder::TimeColor() const {
    return ReadableOn(m_in.colors[5], {m_in.colors[0]});
}

void CControlBarBuilder::AddTime(CSwfMovie& control) {
    const SBarRect& rc = m_layout.time;
    const STimeDisplay time =
        TimeDisplayFor(double(m_in.nTotalFrames) / std::max(1, m_in.nFrameRate));
    // The font goes into frame 0 before any field that uses it; the total field shares it.
    CSwfFont& font = Keep(TimeFont());
    control.GetFrame(0).AddObject(font);
    // The field starts with the display's zero text, such as "0:00", and the frame scripts later
    // write playtime.
    const std::u16string text(time.strText.begin(), time.strText.end());
    auto& field = Keep(
        std::make_unique<CSwfEditText>(X(rc.x), Y(rc.y), X(rc.x + rc.w), Y(rc.y + rc.h), text));
    field.SetFont(font);
    field.SetVariableName("playtime");
    field.SetTextColor(SwfColorFromRef(TimeColor()));
    field.SetFontHeight(uint16_t(kTimeFontPixels * m_in.nTwips));
    field.SetEditable(false);
    field.SetAlignment(2);
    field.SetLayer(kLayerTime);
    control.GetFrame(0).AddObject(field);
    // The total is shown only when the layout gave it room.
    if (m_layout.total.w > 0) {
        AddTotalTime(control, font);
    }
}

void CControlBarBuilder::AddVolume(CSwfMovie& control) {
    const SBarRect& tr = m_layout.volumeTrack;
    // "volume_slide" is the track; the volume button plays it to its second frame, which mutes
    // the sound, and back to its first, which gives it full volume again.
    auto slideTimeline = control.NewTimeline();
    auto& track = Keep(std::make_unique<CSwfRoundRect>(X(tr.x), Y(tr.y), X(tr.x + tr.w),
                                                       Y(tr.y + tr.h), X(tr.h / 2)));
    // Outlined so that the slider shows in schemes whose track and panel share a colour.
    const uint32_t outline = ReadableOn(m_in.colors[5], {m_in.colors[1], m_in.colors[0]});
    track.SetFillColor(SwfColorFromRef(m_in.colors[2]));
    track.SetLineColor(SwfColorFromRef(outline));
    track.SetLineWidth(m_in.nTwips);
    slideTimeline->GetFrame(0).AddObject(track);
    for (int32_t frame : {0, 1}) {
        CScriptBuilder s;
        // Frame 0 calls GlobalSound.setVolume(100) and frame 1 calls setVolume(0). The argument,
        // the count 1, the object and the method name are pushed, the unused result is popped, and
        // each frame then stops.
        s.PushInt(frame == 0 ? 100 : 0).PushInt(1).Get("/:GlobalSound").Push("setVolume");
        s.Code(kActionCallMethod).Code(kActionPop).Stop();
        s.AddTo(slideTimeline->GetFrame(uint32_t(frame)));
    }
    auto& slide = Keep(
        std::make_unique<CSwfSpriteObject>(std::move(slideTimeline), CSwfString("volume_slide")));
    slide.SetLayer(kLayerVolume);
    control.GetFrame(0).AddObject(slide);

    const SBarRect& th = m_layout.volumeThumb;
    auto thumbTimeline = control.NewTimeline();
    auto face = [&](uint32_t fill) -> CSwfObject& {
        auto& shape = Keep(std::make_unique<CSwfRoundRect>(X(th.x), Y(th.y), X(th.x + th.w),
                                                           Y(th.y + th.h), X(1)));
        shape.SetFillColor(SwfColorFromRef(fill));
        shape.SetLineColor(SwfColorFromRef(outline));
        shape.SetLineWidth(m_in.nTwips);
        return shape;
    };
    CSwfObject& up = face(m_in.colors[2]);
    auto& button =
        Keep(std::make_unique<CSwfButton>(up, face(m_in.colors[3]), face(m_in.colors[4]), up));
    CScriptBuilder press;
    // While movevol is 1, the frame scripts set the volume from the thumb instead of placing the
    // thumb from the volume.
    press.Set("movevol", "1");
    press.List().Append(
        std::move(StartDrag(float(m_layout.nVolumeTravel) / float(m_in.Divisor())).List()));
    for (auto& record : press.List().TakeAll()) {
        button.AddRecord(std::move(record), kCondOverUpToOverDown);
    }
    button.NextCondition();
    CScriptBuilder release;
    release.Code(kActionEndDrag).Set("movevol", "0");
    AddRelease(button, std::move(release));
    thumbTimeline->GetFrame(0).AddObject(button);
    auto& thumb = Keep(
        std::make_unique<CSwfSpriteObject>(std::move(thumbTimeline), CSwfString("volume_thumb")));
    // One layer above the slide, so the thumb draws over its track.
    thumb.SetLayer(kLayerVolume + 1);
    control.GetFrame(0).AddObject(thumb);
}

void CControlBarBuilder::AddFrameScripts(CSwfMovie& control) {
    // Same scale as the drag limit in AddTrack, so a thumb placed from the movie lands where a
    // drag could put it.
    const float travel = float(m_layout.nTravel) / float(m_in.Divisor());
    const uint32_t total = m_in.nTotalFrames;
    const STimeDisplay time = TimeDisplayFor(double(total) / std::max(1, m_in.nFrameRate));
    // Both frames of the control timeline carry the same scripts, so the bar updates whichever of
    // the two frames runs.
    for (uint32_t frame : {0u, 1u}) {
        CScriptBuilder init;
        init.Set("playing_movie", "../").Set("start_frame", "0");
        CScriptBuilder s;
        // Runs only while playing_movie is still empty: it then becomes "../", the bar's parent,
        // and start_frame becomes 0, so values already set are kept.
        s.Get("playing_movie").Push("").Code(kActionStringEquals).IfTrue(std::move(init));
        s.AddTo(control.GetFrame(frame));
        AddSeekScript(control, frame, m_in.segmentStarts, m_in.nFirstSplit,
                      SSeekThumb{total, travel});

        // The thumb, the time and the position follow the movie while no seek is under way.
        CScriptBuilder follow;
        // cur = the movie's current frame + start_frame, copied into position. Then thumb._x =
        // (cur − 1)·travel / max(1, N − 1): with N 401 and travel 200, cur 201 gives 100, frame 1
        // gives 0 and frame N gives the full travel.
        follow.Push("cur").Get("playing_movie").PushInt(kPropCurrentFrame).Code(kActionGetProperty);
        follow.Get("start_frame").Code(kActionAdd).Code(kActionSetVariable);
        follow.Push("position").Get("cur").Code(kActionSetVariable);
        follow.Push("thumb").PushInt(0).Get("cur").PushInt(1).Code(kActionSubtract);
        PushFloat(follow, travel);
        follow.Code(kActionMultiply).PushInt(int32_t(std::max(1u, total - 1))).Code(kActionDivide);
        follow.Code(kActionSetProperty);
        if (m_in.switches.bTime) {
            // Whole seconds elapsed after cur − 1 frames, split into hours, minutes and seconds:
            // at 20 fps, cur 1301 gives 65 s, that is 0 h, 1 min and 5 s.
            follow.Push("seconds").Get("cur").PushInt(1).Code(kActionSubtract);
            follow.PushInt(std::max(1, m_in.nFrameRate)).Code(kActionDivide).Code(kActionToInteger);
            follow.Code(kActionSetVariable);
            follow.Push("hours").Get("seconds").PushInt(3600).Code(kActionDivide);
            follow.Code(kActionToInteger).Code(kActionSetVariable);
            follow.Push("minutes").Get("seconds").Get("hours").PushInt(3600).Code(kActionMultiply);
            follow.Code(kActionSubtract).PushInt(60).Code(kActionDivide).Code(kActionToInteger);
            follow.Code(kActionSetVariable);
            follow.Push("seconds").Get("seconds").Get("hours").PushInt(3600).Code(kActionMultiply);
            follow.Code(kActionSubtract).Get("minutes").PushInt(60).Code(kActionMultiply);
            follow.Code(kActionSubtract).Code(kActionSetVariable);
            // pad puts "0" in front of a value below 10 as a string, so 5 becomes "05".
            auto pad = [&](const std::string& name) {
                CScriptBuilder zero;
                zero.Push(name).Push("0").Get(name).Code(kActionStringAdd).Code(kActionSetVariable);
                follow.Get(name).PushInt(10).Code(kActionLess).IfTrue(std::move(zero));
            };
            pad("seconds");
            // Minutes are padded only in the "00:00" and "0:00:00" forms, both of which set
            // bTwoDigitMinutes.
            if (time.bTwoDigitMinutes) {
                pad("minutes");
            }
            // 65 s reads "1:05", "01:05" or "0:01:05", depending on the display form chosen.
            follow.Push("playtime");
            if (time.bHours) {
                follow.Get("hours").Push(":").Code(kActionStringAdd);
                follow.Get("minutes").Code(kActionStringAdd);
            } else {
                follow.Get("minutes");
            }
            follow.Push(":").Code(kActionStringAdd).Get("seconds").Code(kActionStringAdd);
            follow.Code(kActionSetVariable);
        }
        CScriptBuilder idle;
        // follow runs only while no seek is pending and the thumb is not being dragged.
        idle.Get("seek_flag").Code(kActionNot).IfTrue(std::move(follow));
        CScriptBuilder script;
        script.Get("thumb:movethumb").Code(kActionNot).IfTrue(std::move(idle));
        // The toggle symbol shows pause while the movie plays and play otherwise.
        if (m_in.switches.bStopEnd) {
            CScriptBuilder pause;
            pause.Target("playsymbol").Goto(1).Target("");
            CScriptBuilder play;
            play.Target("playsymbol").Goto(0).Target("");
            script.Get("playing").IfElse(std::move(pause), std::move(play));
        }

        // loading._xscale = the root's frames loaded × 100 / its total frames, so 30 of 120 loaded
        // gives 25, a quarter of the track.
        script.Push("loading").PushInt(kPropXScale).Push("/").PushInt(kPropFramesLoaded);
        script.Code(kActionGetProperty).PushInt(100).Code(kActionMultiply);
        script.Push("/").PushInt(kPropTotalFrames).Code(kActionGetProperty);
        script.Code(kActionDivide).Code(kActionSetProperty);

        if (m_in.switches.bVolume) {
            const float volumeTravel = float(m_layout.nVolumeTravel) / float(m_in.Divisor());
            CScriptBuilder set;
            // While dragging, volume = int(_x·100 / volume travel): with travel 40, _x 30 gives
            // 75. Otherwise _x = getVolume()·travel / 100, so volume 50 puts the thumb at 20.
            set.Push("volume_thumb").PushInt(kPropX).Code(kActionGetProperty).PushInt(100);
            set.Code(kActionMultiply);
            PushFloat(set, volumeTravel);
            set.Code(kActionDivide).Code(kActionToInteger).PushInt(1).Get("/:GlobalSound");
            set.Push("setVolume").Code(kActionCallMethod).Code(kActionPop);
            CScriptBuilder follow;
            follow.Push("volume_thumb").PushInt(kPropX).PushInt(0).Get("/:GlobalSound");
            follow.Push("getVolume").Code(kActionCallMethod);
            PushFloat(follow, volumeTravel);
            follow.Code(kActionMultiply).PushInt(100).Code(kActionDivide).Code(kActionSetProperty);
            script.Get("volume_thumb:movevol").IfElse(std::move(set), std::move(follow));
        }
        script.AddTo(control.GetFrame(frame));
    }
}
