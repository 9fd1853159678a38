#pragma once
// One timed step on a sound handle: play, stop or fade. Times are readings
// of the sound manager's clock; 0 means at once. Think answers 0 (stay at
// the front), 1 (done), 2 (move to the back), 3 or 4 (the handle is
// finished; play answers 4 when it missed its time).

#include <cstdint>

class RV3SoundHandleBase;
class RV3SoundManager;

class RV3SoundActionBase {
public:
    static constexpr int KindPlay = 0;
    static constexpr int KindStop = 1;
    static constexpr int KindFade = 2;

    RV3SoundActionBase(int kind, RV3SoundHandleBase* handle, uint32_t time, uint32_t window = 200)
        : kind(kind), handle(handle), time(time), window(window) {}
    virtual ~RV3SoundActionBase() = default;
    RV3SoundActionBase(const RV3SoundActionBase&) = delete;
    RV3SoundActionBase& operator=(const RV3SoundActionBase&) = delete;

    virtual int Think(float frameMs) = 0;

    int GetKind() const { return kind; }
    uint32_t GetTime() const { return time; }

    static RV3SoundManager* manager;

protected:
    // True when the action can run at all: it has a handle and there is a manager.
    bool CanRun() const;
    // The manager's clock.
    static uint32_t Now();

    int                 kind;
    RV3SoundHandleBase* handle;  // not owned
    uint32_t            time;
    uint32_t            window;  // how late a play may still start
};
