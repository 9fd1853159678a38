#pragma once
// The game's sound designer: the ambient sounds and music that follow what
// the camera sees, and the interface's clicks. The loading pipeline creates
// it and the application owns it until shutdown.

#include <cstdint>

class KVSoundDesigner {
public:
    KVSoundDesigner() = default;
    KVSoundDesigner(const KVSoundDesigner&) = delete;
    KVSoundDesigner& operator=(const KVSoundDesigner&) = delete;
    virtual ~KVSoundDesigner();

    // Plays interface sound N when interface sounds are on.
    virtual void PlayGUISound(int32_t sound) = 0;
    // The object and ambient sound layers' per-frame work.
    virtual void Think(float frameMs) = 0;
};
