#pragma once
// The game's sound design. Panels click through it; the sounds themselves
// come with the sound design.

#include <cstdint>

class KVSoundDesigner {
public:
    virtual ~KVSoundDesigner();

    // Plays interface sound N when interface sounds are on.
    virtual void PlayGUISound(int32_t sound) = 0;
};
