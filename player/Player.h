// Plays a movie: the timelines advance one frame per Advance(), frame scripts and buttons run,
// mouse and keys reach the buttons, and Render() draws the current frame into a picture.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "player/Clip.h"
#include "player/Messages.h"
#include "player/MovieDefinition.h"
#include "player/Picture.h"
#include "player/ScaleMode.h"
#include "player/SoundMixer.h"

class CPlayer {
public:
    // Returns the bytes of a movie a script loads (its address as the script gives it), or
    // nothing when it cannot be had.
    using FLoader = std::function<std::optional<std::vector<uint8_t>>(const std::string& url)>;
    struct SUrlRequest {
        std::string url;
        std::string target;
    };
    // Key codes of the buttons' key conditions.
    enum EKey : uint8_t {
        kKeyLeft = 1,
        kKeyRight = 2,
        kKeyHome = 3,
        kKeyEnd = 4,
        kKeyInsert = 5,
        kKeyDelete = 6,
        kKeyBackspace = 8,
        kKeyEnter = 13,
        kKeyUp = 14,
        kKeyDown = 15,
        kKeyPageUp = 16,
        kKeyPageDown = 17,
        kKeyTab = 18,
        kKeyEscape = 19,
    };

    // Reads the movie; throws CPlayerError for a damaged movie. The first Advance() shows its
    // first frame, so that a host can set variables before the movie's scripts run.
    CPlayer(std::span<const uint8_t> file, const std::string& name, FLoader loader = {});
    ~CPlayer();

    // One frame of every playing timeline, then the scripts this frame queued.
    void Advance();
    // 1-based frame of the movie's own timeline.
    int CurrentFrame() const { return m_root.frame + 1; }
    int FrameCount() const { return m_root.FrameCount(); }
    bool Playing() const { return m_root.playing; }
    double FrameRate() const { return m_pMovie->FrameRate(); }
    // Stage size in pixels.
    int StageWidth() const;
    int StageHeight() const;

    // Mouse position in stage pixels.
    void MouseMove(double x, double y);
    void MouseDown();
    void MouseUp();
    void KeyPress(uint8_t key);

    // A movie variable by its path ("name", "/sprite:name", "_root.sprite.name"); empty when
    // it is not set.
    std::string GetVariable(const std::string& path);
    void SetVariable(const std::string& path, const std::string& value);
    // Shows or hides the sprite at `target` ("/name", "_root.name"), as its _visible property.
    void SetVisible(const std::string& target, bool visible);

    // Draws the current frame into `picture`, the stage scaled to its size as the scale mode
    // says ("show all" unless the host sets another).
    void Render(SPicture& picture);
    void SetScaleMode(EScaleMode mode) { m_scaleMode = mode; }
    // Gives the outlines of a font a movie names without glyphs (its name, bold, italic), or
    // null when the host has none; asked once per name and style.
    using FDeviceFonts = std::function<std::shared_ptr<const SFont>(const SFont& named)>;
    void SetDeviceFonts(FDeviceFonts fonts) { m_deviceFonts = std::move(fonts); }
    EScaleMode ScaleMode() const { return m_scaleMode; }
    // A point of a picture of `width` x `height` in stage pixels, for the mouse; false when the
    // picture is empty.
    bool PictureToStage(double x, double y, int width, int height, double& stageX,
                        double& stageY) const;

    // From now on every Advance() mixes the sound of the frame it shows; `mp3` decodes MP3
    // sounds (without it they stay silent and are reported).
    void EnableSound(FMp3Decoder mp3 = {});
    // The sound of the frame the last Advance() showed: stereo 16-bit samples at kMixRate,
    // interleaved. Frames take turns in length so that frame n ends at sample
    // n x kMixRate / frame rate and the sound never drifts from the pictures.
    const std::vector<int16_t>& FrameSound() const { return m_frameSound; }

    const std::vector<std::string>& Messages() const { return m_messages.List(); }
    const std::vector<SUrlRequest>& Requests() const { return m_requests; }
    const std::vector<std::string>& Traces() const { return m_traces; }

private:
    friend class CActionRunner;

    struct SQueued {
        CClip* clip;
        std::weak_ptr<int> token;
        const std::vector<uint8_t>* actions;
        // The movie that holds the actions, kept while they wait.
        std::shared_ptr<const CMovieDefinition> movie;
    };
    struct SButtonRef {
        CClip* clip = nullptr;
        std::weak_ptr<int> token;
        uint16_t depth = 0;
    };

    // Timelines.
    void ShowFrame(CClip& clip, int frame);
    void Goto(CClip& clip, int frame);
    void Step(CClip& clip);
    void Place(CClip& clip, const SPlace& place, std::map<uint16_t, SDisplayObject>* reuse);
    void Create(CClip& clip, SDisplayObject& object);
    void Adopt(CClip& parent, SDisplayObject& object);
    void RunQueue();
    void RunActions(CClip& clip, const std::vector<uint8_t>& actions);
    // The frame's event sounds and the timeline's stream.
    void FrameSounds(CClip& clip, int frame);
    // Replaces a sprite's timeline by a movie's; false when it cannot be read.
    bool LoadInto(CClip& clip, const std::string& url);

    // Buttons.
    SDisplayObject* Resolve(const SButtonRef& ref) const;
    bool FindButton(CClip& clip, const SMatrix& toStage, SButtonRef& found);
    void ButtonEvent(const SButtonRef& ref, uint16_t condition);
    void SetButtonState(const SButtonRef& ref, uint8_t state);
    void KeyButtons(CClip& clip, uint8_t key, std::vector<SButtonRef>& out);

    // Variables and targets.
    CClip* Target(CClip& base, const std::string& path);
    bool SplitVariable(CClip& base, const std::string& path, CClip*& clip, std::string& name);
    SValue ReadVariable(CClip& base, const std::string& path);
    void WriteVariable(CClip& base, const std::string& path, const SValue& value);

    // Before the movie, which reports into it while it is read.
    CMessages m_messages;
    std::shared_ptr<const CMovieDefinition> m_pMovie;
    FLoader m_loader;
    SDisplayObject m_rootObject;
    CClip m_root;
    std::vector<SQueued> m_queue;
    CSoundMixer m_sound{m_messages};
    bool m_bSound = false;
    EScaleMode m_scaleMode = EScaleMode::ShowAll;
    FDeviceFonts m_deviceFonts;
    std::map<std::tuple<std::string, bool, bool>, std::shared_ptr<const SFont>> m_deviceFontCache;
    uint64_t m_nSoundFrames = 0;
    std::vector<int16_t> m_frameSound;
    uint64_t m_nTick = 1;
    std::vector<SUrlRequest> m_requests;
    std::vector<std::string> m_traces;
    double m_mouseX = -1, m_mouseY = -1;
    bool m_bMouseDown = false;
    SButtonRef m_hover;
    bool m_bHoverPressed = false;
    // The sprite the mouse drags, with the offset kept from the pointer.
    CClip* m_pDrag = nullptr;
    std::weak_ptr<int> m_dragToken;
    double m_dragDX = 0, m_dragDY = 0;
    bool m_bDragLimit = false;
    SRect m_dragLimit;
};
