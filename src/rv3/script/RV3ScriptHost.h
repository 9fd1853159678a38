#pragma once
// What the script engine needs of the program that owns it, on top of what
// the input code needs: whether a game runs (the console shows log lines only
// then), the quit and debug flags the commands set, and the device reset.
// The application frame implements it, so scripts never reach up to the frame.

#include <cstdint>

#include "rv3/input/RV3InputHost.h"

class RV3ScriptHost : public RV3InputHost {
public:
    // True once the application holds its game object.
    virtual bool HasGame() const = 0;
    // The main loop ends at its next test of the quit flag.
    virtual bool GetQuit() const = 0;
    virtual void SetQuit(bool quit) = 0;
    // Debug mode keeps frames running while the window is inactive.
    virtual uint8_t GetDebug() const = 0;
    virtual void SetDebug(uint8_t debug) = 0;
    // Resets the display device and rebuilds what depends on it.
    virtual void ResetDevice() = 0;

protected:
    ~RV3ScriptHost() = default;
};
