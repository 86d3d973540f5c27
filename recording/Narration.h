// What the recording controller and the capture tick ask of the narration recorded with the
// screen. CNoNarration stands in when no narration is recorded.
#pragma once

#include <cstdint>

class INarration {
public:
    virtual ~INarration() = default;
    // Begins the narration; false when none can be recorded (the screen recording goes on).
    virtual bool Start() = 0;
    // A narration was started and is not finished yet.
    virtual bool Recording() const = 0;
    // Recording, not paused and the device still delivers: its position is the recording clock.
    virtual bool Running() const = 0;
    virtual int64_t PositionMs() const = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // Tells the user once when the device went away; called at every capture tick.
    virtual void CheckDevice() = 0;
    // The recording ended: the narration's file is finished.
    virtual void Finish() = 0;
    // The recording was thrown away: the narration ends and its file is deleted.
    virtual void Discard() = 0;
};

class CNoNarration : public INarration {
public:
    bool Start() override { return false; }
    bool Recording() const override { return false; }
    bool Running() const override { return false; }
    int64_t PositionMs() const override { return 0; }
    void Pause() override {}
    void Resume() override {}
    void CheckDevice() override {}
    void Finish() override {}
    void Discard() override {}
};
