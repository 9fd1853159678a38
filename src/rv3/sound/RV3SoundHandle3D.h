#pragma once
// A sound handle that plays a mono sound at a position relative to the listener.

#include "rv3/core/RV3Vector3D.h"
#include "rv3/sound/RV3SoundHandle2D.h"

class RV3SoundHandle3D;

// Answers false when the handle should stop.
using SoundKeepAliveCallback = bool (*)(void* context, RV3SoundHandle3D* handle);

class RV3SoundHandle3D : public RV3SoundHandle2D {
public:
    RV3SoundHandle3D();
    ~RV3SoundHandle3D() override;

    bool CacheFromSound() override;
    bool CacheFromStream() override;
    bool ReleaseBuffers() override;
    // The 2D Think, then the keep-alive test.
    bool Think(float frameMs) override;
    void DetachCallbacks() override;
    // Moves the sound at once and marks the listener's settings for a commit.
    void SetPosition(const RV3Vector3D& position);
    const RV3Vector3D& GetPosition() const { return position; }

    // The buffer's 3D side (owned by the buffer); owners may set distances on it.
    plat::audio::Buffer3D*  buffer3D = nullptr;
    SoundKeepAliveCallback  keepAliveCallback = nullptr;
    void*                   keepAliveContext = nullptr;

private:
    // The 3D settings every new buffer starts from.
    bool SetInitialParameters();
    plat::audio::BufferDesc Describe3D(uint32_t bytes, const plat::audio::WaveFormat& source) const;

    RV3Vector3D position;
    RV3Vector3D velocity;
};
