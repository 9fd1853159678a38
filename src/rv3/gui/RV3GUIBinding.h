#pragma once
// What a window asks of a named input binding ("GUI", the interface's pointer
// button): handlers for its press, release and axis motion and a question
// asked per phase of the input walk, whether the window takes the event now. The window tree
// lies below the input code, so windows hand these to their host, which
// registers them with the input manager; the registration ends when its
// holder is destroyed.

#include <cstdint>
#include <functional>

class RV3EntityGUIWindow;

struct RV3GUIBindingHandlers {
    RV3EntityGUIWindow*          owner = nullptr;  // whose turn in the input walk the handlers wait for
    bool                         cursorDriven = false;
    std::function<bool()>        press;    // the binding fired; true takes it (empty: none)
    std::function<void()>        release;  // the binding ended (empty: none)
    std::function<bool(int32_t)> accepts;  // asked with the walk's phase (empty: none)
    std::function<void(int32_t axisId, float value)> axis;  // an axis of the binding moved (empty: none)
    // Tells apart a window's registrations whose handlers are alike; each of a window's registrations gets its own.
    int32_t                      id = 0;
};

// A window's registration on a binding; destroying it unregisters.
class RV3GUIBindingRegistration {
public:
    virtual ~RV3GUIBindingRegistration() = default;
};
