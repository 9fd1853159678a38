#pragma once
// What the window tree needs of the program that owns it, on top of what the
// 3D code needs: the root of the tree (whose size fixes the interface units)
// and a way to start the scripts that windows schedule on their animation
// clock. The application frame implements it, so windows never reach up to
// the frame or to the script engine.

#include <functional>
#include <memory>
#include <string>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/RV3GUIBinding.h"

class RV3Camera;
class RV3EntityGUIScene;
class RV3FontManager;
class RV3RootWindow;

class RV3GUIHost : public RV3RenderHost {
public:
    // The top of the application's window tree; null before start-up made it.
    virtual RV3RootWindow* GetRootWindow() const = 0;
    // Hands script text to the script manager, which starts it under the name from its next update on.
    virtual void CreateScript(const std::wstring& text, const std::wstring& name) = 0;
    // A host without input, pointer, interface switch or game (a tool, a
    // test of the tree) answers these as an empty screen would.
    // Registers the handlers on the named input binding through the slot
    // (made on first use), replacing what the slot held unless it holds the same.
    virtual void RegisterBinding(std::unique_ptr<RV3GUIBindingRegistration>& /*slot*/, const std::wstring& /*name*/,
                                 const RV3GUIBindingHandlers& /*handlers*/) {}
    // Adds a listener of typed characters through the slot (replacing what it
    // held); it answers whether it took the character. Destroying the slot's
    // registration removes the listener.
    virtual void AddTextListener(std::unique_ptr<RV3GUIBindingRegistration>& /*slot*/,
                                 std::function<bool(wchar_t)> /*listener*/) {}
    // The font registry rich-text pages draw with; null without one.
    virtual RV3FontManager* GetFonts() { return nullptr; }
    // The pointer's position in clip coordinates (-1..1, y up).
    virtual RV3Vector GetCursorClipPosition() const { return RV3Vector(0.0f, 0.0f); }
    // Draws the pointer on top of the interface.
    virtual void DrawCursor() {}
    // Whether the user has hidden the interface (scenes then draw only their screen part).
    virtual bool IsInterfaceHidden() const { return false; }
    // The game's camera, whose aspect follows the screen; null without a game.
    virtual RV3Camera* GetGameCamera() const { return nullptr; }
    // The game's in-game scene; null without a game or before it made one.
    virtual RV3EntityGUIScene* GetGameScene() const { return nullptr; }
    // The developer console's links to the script engine, which lies above the window tree.
    // Shows the interface again after the user has hidden it.
    virtual void ShowInterface() {}
    // Writes one line to the console's log, which the console window shows.
    virtual void PrintConsoleLine(const std::wstring& /*text*/) {}
    // Makes a command of a typed line and queues it on the console's script
    // (it runs at the script engine's next update); raises what reading the line raises.
    virtual void RunConsoleLine(const std::wstring& /*line*/) {}

protected:
    ~RV3GUIHost() = default;
};

// The window host behind an entity type's owner; null when the owner has no
// window tree (a tool reading definitions, a test of a lower layer).
inline RV3GUIHost* GUIHostOf(RV3EntityHost* host) { return dynamic_cast<RV3GUIHost*>(host); }
