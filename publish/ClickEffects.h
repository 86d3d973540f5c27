// The marks of the viewer's input in the movie: the ring that grows at a mouse-down click and the
// click and key sounds, or, in a video export, the control variables that tell the recorder to
// mix those sounds in.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

class CSwfEventSound;
class CSwfSpriteObject;
struct SPublishContext;

enum EClickSound : int {
    kSoundClickDown = 0,
    kSoundClickUp = 1,
    kSoundKey1Down = 2,
    kSoundKey2Down = 3,
    kSoundKey1Up = 4,
    kSoundKey2Up = 5,
};

inline constexpr uint16_t kLayerClickRing = 60001;

class CClickEffects {
public:
    explicit CClickEffects(SPublishContext& context);
    ~CClickEffects();

    // The ring centred on picture pixel (x, y), starting at movie frame `at`: it grows by one
    // pixel per movie frame up to "Click size" and is gone after that many frames.
    void AddRing(uint32_t at, int32_t x, int32_t y);
    // Starts the sound at movie frame `at`; a video export marks the frame instead.
    void StartSound(EClickSound sound, uint32_t at);

    // The ring's timeline of `size` frames in `colorref` (0x00BBGGRR) at `twips` units per pixel.
    static void BuildRing(CSwfSpriteObject& sprite, int32_t size, uint32_t colorref, int32_t twips,
                          SPublishContext& context);

private:
    CSwfEventSound* Sound(EClickSound sound);

    SPublishContext& m_context;
    CSwfSpriteObject* m_pRing = nullptr;
    std::array<CSwfEventSound*, 6> m_sounds{};
    std::array<bool, 6> m_tried{};
};
