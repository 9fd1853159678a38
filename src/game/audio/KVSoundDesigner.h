#pragma once
// The game's sound designer: the ambient sounds and music that follow what
// the camera sees, and the interface's clicks (KVSessionSound). The loading
// pipeline creates it and the application owns it until shutdown.

#include "game/session/KVSessionSound.h"

class KVSoundDesigner : public KVSessionSound {
public:
    KVSoundDesigner() = default;
    ~KVSoundDesigner() override;
};
