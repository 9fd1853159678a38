#pragma once
// What the sound manager needs of the application that owns it: the file
// manager sound files come from, the main window the device's cooperative
// level is set for, and whether the engine runs in debug mode (sounds made
// then keep playing while the window is in the background). RV3App
// implements it; a tool or a test may implement it alone.

class RV3FileManager;

namespace plat {
class Window;
}

class RV3SoundHost {
public:
    virtual ~RV3SoundHost() = default;

    virtual RV3FileManager* GetFileManager() const = 0;
    // The main window, or null when there is none.
    virtual plat::Window* GetSoundWindow() const = 0;
    virtual bool GetSoundDebugMode() const = 0;

protected:
    RV3SoundHost() = default;
    RV3SoundHost(const RV3SoundHost&) = default;
    RV3SoundHost& operator=(const RV3SoundHost&) = default;
};
