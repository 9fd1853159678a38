#pragma once
// What the session and the world's news ask of the sound designer, declared
// here so that the session never names it: the interface's clicks and the
// frame's think after drawing. KVSoundDesigner (audio) implements it; the
// game keeps one it is given, and the program's host hands out its own.

#include <cstdint>
#include <string>

class KVWorldObject;

class KVSessionSound {
public:
    // Plays interface sound N when interface sounds are on.
    virtual void PlayGUISound(int32_t sound) = 0;
    // The object and ambient sound layers' per-frame work.
    virtual void Think(float frameMs) = 0;
    // A developer's description of the object's sound emitter, shown over it
    // by the "audiounits" draw flag; empty for an object that has none.
    virtual std::string DescribeEmitter(const KVWorldObject&) const { return {}; }

protected:
    KVSessionSound() = default;
    KVSessionSound(const KVSessionSound&) = delete;
    KVSessionSound& operator=(const KVSessionSound&) = delete;
    virtual ~KVSessionSound() = default;
};
