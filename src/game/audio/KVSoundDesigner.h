#pragma once
// The game's sound designer: the ambient sounds and music that follow what
// the camera sees. The loading pipeline creates it and the application owns
// it until shutdown.

class KVSoundDesigner {
public:
    KVSoundDesigner() = default;
    KVSoundDesigner(const KVSoundDesigner&) = delete;
    KVSoundDesigner& operator=(const KVSoundDesigner&) = delete;
    virtual ~KVSoundDesigner() = default;
};
