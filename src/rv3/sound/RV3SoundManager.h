#pragma once
// The sound engine's manager: the sound device, the listener and every
// sound handle. The game's application creates it and the application owns
// it; the device, handles and streams come with the sound engine.

class RV3App;

class RV3SoundManager {
public:
    // A manager of the application (not owned) without a device.
    explicit RV3SoundManager(RV3App* app) : m_app(app) {}
    virtual ~RV3SoundManager() = default;
    RV3SoundManager(const RV3SoundManager&) = delete;
    RV3SoundManager& operator=(const RV3SoundManager&) = delete;

    RV3App* GetApp() const { return m_app; }

private:
    RV3App* m_app;  // not owned
};
