#pragma once
// The input manager: reads the keyboard, mouse and controllers every frame,
// turns what they did into button and axis events, and fires the callbacks
// registered under binding names whose bindings the controls file gives.
// The application holds one from its construction to its destruction.
//
// Registry changes from inside a handler are safe: what a handler removes is
// marked and freed once the outermost event is over, walks skip marked
// entries, and callbacks added during an event take part from the next one.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/input/Input.h"
#include "rv3/input/RV3InputCallbackBinding.h"
#include "rv3/input/RV3InputCallbackSpec.h"
#include "rv3/input/ScancodeRunMap.h"

class RV3EntityGUIWindow;
class RV3InputHost;
class RV3InputManager;
class RV3XMLElement;
class RV3XMLTree;

namespace plat {
class Window;
}

// A callback paired with one binding of its name.
struct RV3InputConnection {
    RV3InputCallbackBinding binding;
    RV3InputCallbackSpec    spec;
    uint64_t                serial = 0;   // the event count when it was made
    bool                    removed = false;
};

enum RV3InputActivationState : int32_t {
    ActivationAxisDriven = 0,
    ActivationPending    = 1,
    ActivationFired      = 2,
    ActivationFinished   = 3,
};

// A connection that reacts: waiting, fired, or driven by a held axis.
struct RV3InputActivation {
    RV3InputConnection*     connection = nullptr;
    RV3InputActivationState state = ActivationAxisDriven;
    bool                    released = false;
    bool                    waitDouble = false;
    float                   motion = 0.0f;
    uint32_t                due = 0;
    bool                    removed = false;
};

// A function of a typed character code and its user value; true takes the character.
using RV3TextListenerFunction = bool (*)(wchar_t character, void* user);

struct RV3TextListener {
    RV3TextListenerFunction function = nullptr;
    void*                   user = nullptr;
};
bool operator<(const RV3TextListener& a, const RV3TextListener& b);

// Keeps a text listener registered while it lives.
class RV3TextListenerHandle {
public:
    RV3TextListenerHandle() = default;
    RV3TextListenerHandle(const RV3TextListenerHandle&) = delete;
    RV3TextListenerHandle& operator=(const RV3TextListenerHandle&) = delete;
    ~RV3TextListenerHandle() { Remove(); }

    // Removes the listener the handle refers to.
    void Remove();
    // Removes the current listener, then refers to `entry` of `manager`.
    void Assign(RV3InputManager* manager, const RV3TextListener& entry);
    bool IsSet() const { return m_manager != nullptr; }

private:
    RV3InputManager* m_manager = nullptr;
    RV3TextListener  m_entry;
};

// Keeps a callback registered under a name while it lives.
class RV3InputCallbackHandle {
public:
    RV3InputCallbackHandle() = default;
    RV3InputCallbackHandle(const RV3InputCallbackHandle&) = delete;
    RV3InputCallbackHandle& operator=(const RV3InputCallbackHandle&) = delete;
    ~RV3InputCallbackHandle() { Unregister(); }

    // Registers spec under name, replacing what the handle held; nothing when
    // it already holds an equal registration. A duplicate raises and leaves
    // the handle unregistered.
    void Register(RV3InputManager* manager, const std::wstring& name, const RV3InputCallbackSpec& spec);
    void Unregister();

    RV3InputManager* Manager() const { return m_manager; }
    const std::wstring& Name() const { return m_name; }
    const RV3InputCallbackSpec& Spec() const { return m_spec; }
    // The registered callback's binding is held: it fired and has not finished.
    bool IsActive() const;

private:
    RV3InputManager*     m_manager = nullptr;
    std::wstring         m_name;
    RV3InputCallbackSpec m_spec;
};

class RV3InputManager {
public:
    // A manager of the application (not owned) over the backend's input system.
    explicit RV3InputManager(RV3InputHost* app);
    // A manager over the given input system (tests pass the null system).
    RV3InputManager(RV3InputHost* app, std::unique_ptr<plat::input::InputSystem> input);
    ~RV3InputManager();
    RV3InputManager(const RV3InputManager&) = delete;
    RV3InputManager& operator=(const RV3InputManager&) = delete;

    RV3InputHost* GetApp() const { return m_app; }
    plat::input::InputSystem& GetInputSystem() { return *m_input; }

    // Drops devices that stopped answering, adds new ones, designates keyboard, mouse and controller.
    void EnumerateDevices();
    // Reads the devices and fires the callbacks of what changed.
    void Think(float frameMs);
    // The window-message path: 0 or more when handled, -1 to go on.
    int32_t HandleWindowMessage(plat::Window* window, uint32_t message, uintptr_t wParam, intptr_t lParam);
    // Follows the game window's active state.
    void UpdateActiveState();
    // Ends everything held: presses, fired callbacks, held axes, pending clicks.
    void ResetInput();
    void SetUseDirectInputMouse(bool use);
    void SetUseDirectInputKeyboard(bool use);
    // Whether a key, by virtual-key code, is held (16, 17, 18: either side).
    bool IsKeyDown(uint32_t virtualKey) const;

    // Reads the controls file's settings and adds its bindings; an error in
    // an element is raised as an RV3Exception naming the element and its value.
    void LoadSettings(const RV3XMLTree& tree);
    // Raises RV3Exception for a binding the name has already.
    void AddBinding(const std::wstring& name, const RV3InputCallbackBinding& binding);
    bool GetUseDirectInputMouse() const { return m_useDirectInputMouse; }
    bool GetUseDirectInputKeyboard() const { return m_useDirectInputKeyboard; }
    bool GetWaitForDoubleClick() const { return m_waitForDoubleClick; }
    // Milliseconds within which a second click makes a double click.
    uint32_t GetDoubleClickTime() const { return m_doubleClickWindow; }
    void SetDoubleClickTime(uint32_t milliseconds) { m_doubleClickWindow = milliseconds; }
    float GetControllerDeadzone() const { return m_controllerDeadzone; }
    const std::multimap<std::wstring, RV3InputCallbackBinding>& GetBindings() const { return m_bindings; }

    void AddCallback(const std::wstring& name, const RV3InputCallbackSpec& spec);
    // Some connection of the callback fired and has not finished.
    bool IsCallbackActive(const RV3InputCallbackSpec& spec) const;
    void RemoveCallback(const std::wstring& name, const RV3InputCallbackSpec& spec);
    void ConnectCallback(const RV3InputCallbackBinding& binding, const RV3InputCallbackSpec& spec);
    void DisconnectCallback(const RV3InputCallbackSpec& spec);
    // Ends the activation of a binding name.
    void ReleaseBinding(const std::wstring& name);
    // Cursor movement: fires pending cursor-driven presses once their motion passes `threshold`.
    void AddCursorMotion(float motion, float threshold);
    void AddTextListener(RV3TextListenerFunction function, void* user, RV3TextListenerHandle& handle);
    void RemoveTextListener(const RV3TextListener& entry);

    // Display texts of bindings (RV3InputManagerBindingText.cpp): markup for pages.
    // Markup shown instead of the generated text of a button (any press count), axis or axis set.
    void SetButtonImage(const RV3InputButton& button, const std::wstring& text);
    void SetAxisImage(const RV3InputAxis& axis, const std::wstring& text);
    void SetAxisSetImage(const std::set<RV3InputAxis>& axes, const std::wstring& text);
    // The text a double press adds; empty takes the string table's.
    void SetDoubleText(const std::wstring& text);
    std::wstring FormatButtonText(const RV3InputButton& button) const;
    std::wstring FormatAxisText(const RV3InputAxis& axis) const;
    // The text of the index-th binding added under name (axes left out with noAxes).
    std::wstring FormatBindingText(const std::wstring& name, uint32_t index, bool noAxes) const;
    // Fills every "key-placeholder" element under element with the text of the binding it names.
    void FillKeyPlaceholders(RV3XMLElement& element) const;

    void OnButton(const RV3InputButton& button, bool pressed);
    void PressButton(const RV3InputButton& button);
    void ReleaseButton(const RV3InputButton& button);
    void OnAxis(const RV3InputAxis& axis, float magnitude, bool continuing);
    void EndAxis(const RV3InputAxis& axis);

    const std::set<RV3InputButton>& GetPressedButtons() const { return m_pressedButtons; }
    const std::map<RV3InputAxis, float>& GetHeldAxes() const { return m_heldAxes; }
    size_t PendingClickCount() const { return m_pendingClicks.size(); }
    // The designated devices' instance GUIDs (all zero when none).
    GUID KeyboardInstance() const;
    GUID MouseInstance() const;
    GUID ControllerInstance() const;

private:
    // LoadSettings inside its element trail.
    void ReadSettings(const RV3XMLTree& tree);

    struct DeviceAxis {
        bool  absolute = true;
        float centre = 0.0f;
        float halfRange = 1.0f;
        GUID  type{};
    };
    struct Device {
        std::wstring                          name;
        std::unique_ptr<plat::input::Device>  device;
        std::vector<plat::DIOBJECTDATAFORMAT> objectFormats;
        std::vector<std::wstring>             objectNames;
        plat::DIDATAFORMAT                    dataFormat;
        uint32_t                              axisEnd = 0;
        uint32_t                              buttonStart = 0;
        uint32_t                              dataSize = 0;
        std::vector<uint32_t>                 hatStates;
        ScancodeRunMap                        buttonRuns;
        std::vector<DeviceAxis>               axes;
        bool                                  disabled = false;
    };
    struct GuidLessOp {
        bool operator()(const GUID& a, const GUID& b) const;
    };
    // Button order without the press count: a double press finds its single press's image.
    struct ButtonImageLess {
        bool operator()(const RV3InputButton& a, const RV3InputButton& b) const;
    };
    using DeviceMap = std::map<GUID, Device, GuidLessOp>;
    struct WindowEntry {
        std::multimap<RV3InputButton, RV3InputConnection*> buttons;
        std::multimap<RV3InputAxis, RV3InputConnection*>   axes;
    };
    struct PendingClick {
        uint32_t pressTime = 0;
        bool     released = false;
        // The press went on at once (no waiting for double clicks): its window passing only ends
        // the chance of a double press, and what the press started fires by its own due time.
        bool     passedOn = false;
    };
    // Counts nested events; the outermost end frees what handlers removed.
    class EventScope {
    public:
        explicit EventScope(RV3InputManager& manager);
        ~EventScope();
    private:
        RV3InputManager& m_manager;
    };

    // devices (RV3InputManager.cpp)
    bool CreateDevices(Device& record);
    void BuildDataFormat(Device& record, bool isMouse);
    void ReadDevice(const GUID& instance);
    void HandleDeviceEvent(Device& record, const GUID& device, const plat::DIDEVICEOBJECTDATA& event);
    void HandleAxisEvent(Device& record, const GUID& device, uint32_t offset, uint32_t value);
    void HandleHatEvent(Device& record, const GUID& device, uint32_t offset, uint32_t value);
    void ThinkWindowMouse();
    void DeliverPendingClicks();
    void FirePendingActivations();
    GUID EventDeviceOf(const Device& record, const GUID& instance) const;
    plat::Window* GameWindow() const;
    bool DoublePressPossible(const RV3InputButton& button);

    // binding texts (RV3InputManagerBindingText.cpp)
    const Device* ResolveDevice(const GUID& device, std::wstring& deviceText) const;
    std::wstring DeviceButtonText(const Device& record, const RV3InputButton& button, std::wstring& hatText) const;
    std::wstring DeviceAxisText(const Device& record, const RV3InputAxis& axis) const;
    void FillKeyPlaceholder(RV3XMLTree& placeholder) const;

    // dispatch (RV3InputManagerDispatch.cpp)
    bool ButtonAxis(const RV3InputButton& button, WindowEntry& entry, bool pressed);
    void Fire(RV3InputActivation& activation);
    void ReleaseActivation(RV3InputActivation& activation);
    void Finish(RV3InputActivation& activation);
    bool Considered(RV3InputConnection& connection, RV3WindowIteratorPhase phase);
    bool Live(const RV3InputConnection& connection) const;
    void ChooseCandidate(RV3InputConnection* candidate, bool satisfied);
    RV3InputActivation& AddActivation(RV3InputConnection* connection);
    void RemoveActivation(RV3InputActivation& activation);
    RV3InputActivation* FirstActivationHolding(const RV3InputButton& button);
    WindowEntry* EntryOf(RV3EntityGUIWindow* window);
    void SweepRemoved();

    RV3InputHost*                                        m_app;  // not owned
    bool                                                 m_noWindowsKey = true;
    std::unique_ptr<plat::input::InputSystem>            m_input;
    DeviceMap                                            m_devices;
    DeviceMap::iterator                                  m_keyboard;
    DeviceMap::iterator                                  m_mouse;
    DeviceMap::iterator                                  m_controller;
    GUID                                                 m_keyboardId;
    GUID                                                 m_mouseId;
    GUID                                                 m_controllerId;
    std::set<GUID, GuidLessOp>                           m_objectTypes;
    std::set<RV3InputButton>                             m_pressedButtons;
    std::list<RV3InputConnection>                        m_connections;
    std::set<RV3TextListener>                            m_textListeners;
    std::map<RV3EntityGUIWindow*, WindowEntry>           m_windowIndex;
    std::multimap<std::wstring, RV3InputCallbackSpec>    m_callbacks;
    std::multimap<std::wstring, RV3InputCallbackBinding> m_bindings;
    // Each name's entries of m_bindings by binding, and its last one: a
    // duplicate is found, and a binding appended after the name's others,
    // without going over them.
    using BindingEntry = std::multimap<std::wstring, RV3InputCallbackBinding>::iterator;
    struct BindingOrder {
        using is_transparent = void;
        bool operator()(BindingEntry a, BindingEntry b) const { return a->second < b->second; }
        bool operator()(BindingEntry a, const RV3InputCallbackBinding* b) const { return a->second < *b; }
        bool operator()(const RV3InputCallbackBinding* a, BindingEntry b) const { return *a < b->second; }
    };
    struct NameBindings {
        std::set<BindingEntry, BindingOrder> entries;
        BindingEntry                         last;  // meaningful while entries holds any
    };
    std::map<std::wstring, NameBindings> m_bindingIndex;
    std::map<RV3InputAxis, float>                        m_heldAxes;
    std::list<RV3InputActivation>                        m_activations;
    uint32_t                                             m_doubleClickWindow = 200;
    uint32_t                                             m_chordWait = 25;
    // The time of the event under way: the start of Think, or a window message's arrival.
    uint32_t                                             m_now = 0;
    bool                                                 m_waitForDoubleClick = false;
    float                                                m_controllerDeadzone = 0.05f;
    std::map<RV3InputButton, PendingClick>               m_pendingClicks;
    std::map<RV3InputButton, std::wstring, ButtonImageLess> m_buttonImages;
    std::map<RV3InputAxis, std::wstring>                 m_axisImages;
    std::map<std::set<RV3InputAxis>, std::wstring>       m_axisSetImages;
    std::wstring                                         m_doubleText;
    bool                                                 m_active = false;
    bool                                                 m_useDirectInputMouse = false;
    bool                                                 m_useDirectInputKeyboard = false;
    bool                                                 m_skipMouseDelta = true;

    // Choosing a press's callback (PressButton, ChooseCandidate).
    RV3InputConnection* m_best = nullptr;
    uint32_t            m_wait = 0;
    bool                m_waitDouble = false;
    // A held-back click is being delivered: its double press is already ruled out.
    bool                m_deliveringClick = false;
    // Events under way and the count of events begun.
    int      m_eventDepth = 0;
    uint64_t m_eventSerial = 0;
};
