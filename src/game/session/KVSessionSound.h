#pragma once
// What the session and the world's news ask of the sound designer, declared
// here so that the session never names it: the interface's clicks and the
// frame's think after drawing. KVSoundDesigner (audio) implements it; the
// game keeps one it is given, and the program's host hands out its own.

#include <cstdint>

class KVSessionSound {
public:
    // Plays interface sound N when interface sounds are on.
    virtual void PlayGUISound(int32_t sound) = 0;
    // The object and ambient sound layers' per-frame work.
    virtual void Think(float frameMs) = 0;

protected:
    KVSessionSound() = default;
    KVSessionSound(const KVSessionSound&) = delete;
    KVSessionSound& operator=(const KVSessionSound&) = delete;
    virtual ~KVSessionSound() = default;
};
