/*
 * Turns device reads and window messages into button and axis events, and holds back what only
 * time can decide. Think polls the devices that are not disabled; HandleWindowMessage covers the
 * keyboard and mouse while their DirectInput use is off. Both set m_now and end in OnButton and
 * OnAxis, under the same device ids, so a binding works on either path. Pending clicks, pending
 * activations and held axes carry state from one frame to the next. Handlers run in the middle of
 * this and may enumerate the devices again, so records are looked up afresh after events.
 */
#include "rv3/input/RV3InputManager.h"

#include <cmath>
#include <stdexcept>

#include "platform/Clock.h"
#include "platform/Window.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3CursorManager.h"
#include "rv3/input/RV3InputHost.h"
#include "rv3/input/RV3KeyNames.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3ElementTrail.h"
#include "rv3/xml/RV3XMLTree.h"

using namespace plat;

namespace {

constexpr uint32_t kReadBatch = 512;

}  // namespace

bool RV3InputManager::GuidLessOp::operator()(const GUID& a, const GUID& b) const { return GuidLess(a, b); }

RV3InputManager::RV3InputManager(RV3InputHost* app) : RV3InputManager(app, input::InputSystem::Create()) {}

// m_devices.end() stands for "none designated". m_devices is declared before the three iterators,
// so it already exists when they are initialised.
RV3InputManager::RV3InputManager(RV3InputHost* app, std::unique_ptr<input::InputSystem> inputSystem)
    : m_app(app),
      m_input(std::move(inputSystem)),
      m_keyboard(m_devices.end()),
      m_mouse(m_devices.end()),
      m_controller(m_devices.end()),
      m_keyboardId(RV3KeyboardDeviceId),
      m_mouseId(RV3MouseDeviceId),
      m_controllerId(RV3ControllerDeviceId) {
    if (!m_input) throw std::runtime_error("Could not create Direct Input interface.");
    EnumerateDevices();
}

RV3InputManager::~RV3InputManager() = default;

GUID RV3InputManager::KeyboardInstance() const { return m_keyboard != m_devices.end() ? m_keyboard->first : GUID{}; }
GUID RV3InputManager::MouseInstance() const { return m_mouse != m_devices.end() ? m_mouse->first : GUID{}; }
GUID RV3InputManager::ControllerInstance() const {
    return m_controller != m_devices.end() ? m_controller->first : GUID{};
}

plat::Window* RV3InputManager::GameWindow() const { return m_app ? m_app->GetGameWindow() : nullptr; }

// Works in three passes: drop, add, designate. A record that survives keeps its open device and
// hat states; a new one has just a name until Think opens it.
void RV3InputManager::EnumerateDevices() {
    for (auto it = m_devices.begin(); it != m_devices.end();) {
        uint32_t count = kReadBatch;
        // A peek without a buffer tests whether the device answers and leaves its events queued. A
        // record dropped here while the device is still listed comes back below without a device
        // and is opened anew.
        if (it->second.device && it->second.device->GetDeviceData(nullptr, count, DIGDD_PEEK) < 0) {
            // Erasing a map entry invalidates iterators to it, so a designation must let go first.
            for (DeviceMap::iterator* designated : {&m_keyboard, &m_mouse, &m_controller})
                if (*designated == it) *designated = m_devices.end();
            it = m_devices.erase(it);
        } else {
            ++it;
        }
    }
    for (const input::DeviceInstance& instance : m_input->EnumDevices(DI8DEVCLASS_ALL, DIEDFL_ALLDEVICES))
        if (m_devices.find(instance.instance) == m_devices.end()) m_devices[instance.instance].name = instance.name;

    const std::pair<DeviceMap::iterator*, uint32_t> classes[] = {
        {&m_keyboard, DI8DEVCLASS_KEYBOARD}, {&m_mouse, DI8DEVCLASS_POINTER}, {&m_controller, DI8DEVCLASS_GAMECTRL}};
    for (const auto& [designated, devClass] : classes) {
        *designated = m_devices.end();
        // The first attached device of the class that has a record is designated; further ones
        // report under their own instance GUID.
        for (const input::DeviceInstance& instance : m_input->EnumDevices(devClass, DIEDFL_ATTACHEDONLY))
            if (auto it = m_devices.find(instance.instance); it != m_devices.end()) {
                *designated = it;
                break;
            }
    }
    // Set after each enumeration because the designation may have moved to another record. A
    // disabled device is left to the window messages.
    if (m_keyboard != m_devices.end()) m_keyboard->second.disabled = !m_useDirectInputKeyboard;
    if (m_mouse != m_devices.end()) m_mouse->second.disabled = !m_useDirectInputMouse;
}

// Opens a record's device and works out its axis scales. False means the record is disabled;
// failures throw. The device is not acquired here: ReadDevice does that when a read reports it
// missing.
bool RV3InputManager::CreateDevices(Device& record) {
    if (record.disabled) return false;
    const GUID instance = [&] {
        for (const auto& [id, r] : m_devices)
            if (&r == &record) return id;
        return GUID{};
    }();
    record.device = m_input->CreateDevice(instance);
    if (!record.device) throw std::runtime_error("Device cannot be created.");
    // The low byte of devType is the device type; the bits above it hold the subtype and flags.
    const bool isMouse = (record.device->GetDeviceInfo().devType & 0xFF) == DI8DEVTYPE_MOUSE;
    BuildDataFormat(record, isMouse);
    if (record.device->SetDataFormat(record.dataFormat) < 0) throw std::runtime_error("Device cannot set data format.");
    // Foreground access is lost when the window leaves the front, which ReadDevice then sees as
    // lost or unacquired input.
    const uint32_t level = DISCL_EXCLUSIVE | DISCL_FOREGROUND | (m_noWindowsKey ? DISCL_NOWINKEY : 0);
    if (record.device->SetCooperativeLevel(GameWindow(), level) < 0)
        throw std::runtime_error("Device could not set cooperative level to exclusive.");
    // The buffer is as large as one read, so a single call can empty it.
    record.device->SetBufferSize(kReadBatch);
    for (uint32_t i = 0; i < record.axes.size(); ++i) {
        DeviceAxis& axis = record.axes[i];
        axis.absolute = !isMouse;
        int32_t minimum = 0;
        int32_t maximum = 0;
        // Axes come first in the data format at four bytes each, so axis i sits at offset i * 4. A
        // range of 0 to 65535 gives centre 32767.5 and half range 32767.5, which maps the ends to
        // -1 and 1.
        if (record.device->GetRange(i * 4, minimum, maximum) >= 0 && maximum != 0x7FFFFFFF) {
            axis.centre = static_cast<float>(minimum) * 0.5f + static_cast<float>(maximum) * 0.5f;
            axis.halfRange = static_cast<float>(maximum) - axis.centre;
        } else {
            // With no usable range, these values pass the raw reading through unscaled.
            axis.centre = 0.0f;
            axis.halfRange = 1.0f;
        }
    }
    return true;
}

// Lays out axes, then hats, then buttons, so an event's offset alone tells its kind. Two axes, one
// hat and ten buttons give axisEnd 8, buttonStart 12 and 22 bytes in all, rounded up to 24.
void RV3InputManager::BuildDataFormat(Device& record, bool isMouse) {
    record.objectFormats.clear();
    record.objectNames.clear();
    record.axes.clear();
    record.hatStates.clear();
    record.buttonRuns = ScancodeRunMap();
    record.dataSize = 0;
    for (uint32_t kind : {DIDFT_AXIS, DIDFT_POV, DIDFT_BUTTON}) {
        for (const input::DeviceObject& object : record.device->EnumObjects(kind)) {
            // The format keeps a pointer to the GUID. Set elements do not move when others are
            // inserted, so the pointer stays valid.
            const GUID* type = &*m_objectTypes.insert(object.type).first;
            record.objectFormats.push_back({type, record.dataSize, object.kind, 0});
            record.objectNames.push_back(object.name);
            if (kind == DIDFT_AXIS) {
                record.axes.push_back({true, 0.0f, 1.0f, object.type});
                record.dataSize += 4;
            } else if (kind == DIDFT_POV) {
                record.hatStates.push_back(POV_CENTERED);
                record.dataSize += 4;
            } else {
                record.buttonRuns.AddButton(object.nativeOffset, record.dataSize);
                record.dataSize += 1;
            }
        }
        // Taken after the kind's last object. A kind the device lacks gets an empty offset range,
        // so no event falls into it.
        if (kind == DIDFT_AXIS) record.axisEnd = record.dataSize;
        if (kind == DIDFT_POV) record.buttonStart = record.dataSize;
    }
    // DirectInput requires a data size that is a multiple of four.
    record.dataSize = (record.dataSize + 3) & ~3u;
    record.dataFormat.dwFlags = isMouse ? DIDF_RELAXIS : DIDF_ABSAXIS;
    record.dataFormat.dwDataSize = record.dataSize;
    record.dataFormat.dwNumObjs = static_cast<uint32_t>(record.objectFormats.size());
    // Taken once the vector is complete, since a later push_back could move its storage.
    record.dataFormat.rgodf = record.objectFormats.empty() ? nullptr : record.objectFormats.data();
}

// Designated devices report under the fixed class ids, which the window messages use too, so
// bindings do not depend on which keyboard or mouse is plugged in.
GUID RV3InputManager::EventDeviceOf(const Device& record, const GUID& instance) const {
    if (m_keyboard != m_devices.end() && &m_keyboard->second == &record) return m_keyboardId;
    if (m_mouse != m_devices.end() && &m_mouse->second == &record) return m_mouseId;
    if (m_controller != m_devices.end() && &m_controller->second == &record) return m_controllerId;
    return instance;
}

void RV3InputManager::Think(float frameMs) {
    EventScope scope(*this);
    m_now = plat::MsecNow();
    // A copy: handlers may end held axes while they are offered.
    for (const auto& [axis, magnitude] : std::map<RV3InputAxis, float>(m_heldAxes))
        OnAxis(axis, magnitude * frameMs, true);
    // While the window is inactive the pointer must be left alone, as this call moves it to the
    // middle.
    if (!m_useDirectInputMouse && m_active) ThinkWindowMouse();
    // By instance, looked up afresh: a handler that changes the input
    // settings enumerates the devices again, which may drop records.
    std::vector<GUID> instances;
    for (const auto& [instance, record] : m_devices) instances.push_back(instance);
    for (const GUID& instance : instances) {
        auto it = m_devices.find(instance);
        if (it == m_devices.end() || it->second.disabled) continue;
        if (!it->second.device && !CreateDevices(it->second)) continue;
        ReadDevice(instance);
    }
    // Runs after the devices are read, so a second press or a release from this frame counts
    // before a wait is judged to be over.
    DeliverPendingClicks();
    FirePendingActivations();
}

// Motion is the pointer's distance from the middle of the client area. In an 800 by 600 window a
// pointer at (410, 295) gives 10 along positive X and 5 along negative Y.
void RV3InputManager::ThinkWindowMouse() {
    plat::Window* window = GameWindow();
    if (!window) return;
    uint32_t width = 0;
    uint32_t height = 0;
    window->ClientSize(width, height);
    const int centreX = static_cast<int>(width / 2);
    const int centreY = static_cast<int>(height / 2);
    // After a change of focus the pointer stands wherever the user left it, so the first pass only
    // centres it and reports no motion.
    if (m_skipMouseDelta) {
        m_skipMouseDelta = false;
    } else {
        int x = 0;
        int y = 0;
        window->CursorPosition(x, y);
        const std::pair<int, const GUID*> deltas[] = {{x - centreX, &GUID_XAxis}, {y - centreY, &GUID_YAxis}};
        for (const auto& [delta, type] : deltas)
            if (delta != 0)
                OnAxis(RV3InputAxis(m_mouseId, *type, delta >= 0, 1.0f, 0), static_cast<float>(std::abs(delta)), false);
    }
    // Without this the same distance would be counted again next frame.
    window->SetCursorPosition(centreX, centreY);
}

// Events an overflowing read returned are handled too: dropping them could
// lose a release and leave its button held.
void RV3InputManager::ReadDevice(const GUID& instance) {
    m_devices.find(instance)->second.device->Poll();
    const GUID device = EventDeviceOf(m_devices.find(instance)->second, instance);
    std::vector<DIDEVICEOBJECTDATA> events(kReadBatch);
    HRESULT result = DI_OK;
    for (;;) {
        // A handler called for an earlier event may have dropped the record, so no reference is
        // kept across events.
        auto it = m_devices.find(instance);
        if (it == m_devices.end()) return;
        uint32_t count = kReadBatch;
        result = it->second.device->GetDeviceData(events.data(), count, 0);
        // Only negative results end the loop; an overflow result is positive and its events are
        // still handled.
        if (result < 0) break;
        for (uint32_t i = 0; i < count; ++i) {
            it = m_devices.find(instance);
            if (it == m_devices.end()) return;
            HandleDeviceEvent(it->second, device, events[i]);
        }
        if (count == 0) break;
    }
    if (result == DIERR_INPUTLOST || result == DIERR_NOTACQUIRED) {
        // Events arrive from the next frame's read on. If acquiring fails, as it does in the
        // background, the next read ends up here again.
        m_devices.find(instance)->second.device->Acquire();
        return;
    }
    if (result < 0) throw std::runtime_error("Error while parsing input.");
}

void RV3InputManager::HandleDeviceEvent(Device& record, const GUID& device, const DIDEVICEOBJECTDATA& event) {
    const uint32_t offset = event.dwOfs;
    if (offset < record.axisEnd) return HandleAxisEvent(record, device, offset, event.dwData);
    if (offset < record.buttonStart) return HandleHatEvent(record, device, offset, event.dwData);
    // With buttonStart 12, offset 15 is button 3.
    const uint32_t code = offset - record.buttonStart;
    const bool pressed = event.dwData != 0;
    OnButton({device, code, 0, false}, pressed);
    // A key is also reported by virtual-key code, marked by the 1, which is the form the window
    // messages send and IsKeyDown looks up.
    if (!m_useDirectInputKeyboard) return;
    if (const uint16_t vkey = ScancodeToVKey(record.buttonRuns.ButtonToScancode(code)); vkey != 0)
        OnButton({device, vkey, 1, false}, pressed);
}

void RV3InputManager::HandleAxisEvent(Device& record, const GUID& device, uint32_t offset, uint32_t value) {
    const DeviceAxis& deviceAxis = record.axes[offset / 4];
    // One movement is reported under two keys, the axis's offset and its type, so that a binding
    // may use either.
    std::vector<RV3InputAxis> keys{RV3InputAxis::Numbered(device, AxisKindOffset, offset, true)};
    if (deviceAxis.type != GUID{}) keys.push_back(RV3InputAxis(device, deviceAxis.type, true, 1.0f, 0));
    if (deviceAxis.absolute) {
        // With a range of -1000 to 1000, a reading of 500 becomes 0.5. A reading of 30 becomes
        // 0.03, which is inside the default dead zone of 0.05 and counts as rest.
        const float v = (static_cast<float>(value) - deviceAxis.centre) / deviceAxis.halfRange;
        const float m = std::fabs(v);
        for (RV3InputAxis& axis : keys) {
            axis.positive = v >= 0.0f;
            if (m < m_controllerDeadzone) {
                EndAxis(axis);
                // Rest ends both directions: the held entry may be the other one.
                axis.positive = !axis.positive;
                EndAxis(axis);
            } else {
                // A stick can swing across between two reads without reporting rest, so the
                // opposite direction is ended explicitly.
                RV3InputAxis other = axis;
                other.positive = !axis.positive;
                EndAxis(other);
                // No event is sent here: Think offers held axes every frame, since an absolute
                // axis reports nothing while it is held still.
                m_heldAxes[axis] = m;
            }
        }
        return;
    }
    // Relative motion arrives as an unsigned word: 0xFFFFFFFB is -5, reported as magnitude 5 in
    // the negative direction.
    const auto signedValue = static_cast<int32_t>(value);
    for (RV3InputAxis& axis : keys) {
        axis.positive = signedValue >= 0;
        OnAxis(axis, std::fabs(static_cast<float>(signedValue)), false);
    }
}

void RV3InputManager::HandleHatEvent(Device& record, const GUID& device, uint32_t offset, uint32_t value) {
    uint32_t& state = record.hatStates[(offset - record.axisEnd) / 4];
    std::set<uint32_t> before;
    std::set<uint32_t> after;
    PovToDirections(state, before);
    PovToDirections(value, after);
    // Stored before the handlers run, because they may drop the record that state refers into.
    state = value;
    // Directions are numbered past the real buttons. With a data size of 24 and buttonStart 12,
    // direction d becomes button 12 + d, clear of buttons 0 to 9.
    const uint32_t first = record.dataSize - record.buttonStart;
    // Releases go out before presses, and a direction that both positions share sends nothing.
    for (uint32_t d : before)
        if (!after.count(d)) OnButton({device, first + d, 0, false}, false);
    for (uint32_t d : after)
        if (!before.count(d)) OnButton({device, first + d, 0, false}, true);
}

void RV3InputManager::DeliverPendingClicks() {
    std::vector<RV3InputButton> due;
    // Unsigned subtraction stays right when the millisecond counter wraps. Due buttons are
    // collected first because delivering them can change the map.
    for (const auto& [button, click] : m_pendingClicks)
        if (m_now - click.pressTime >= m_doubleClickWindow) due.push_back(button);
    for (const RV3InputButton& button : due) {
        auto it = m_pendingClicks.find(button);
        if (it == m_pendingClicks.end()) continue;
        const bool released = it->second.released;
        const bool passedOn = it->second.passedOn;
        m_pendingClicks.erase(it);
        // Pressing it again would route it anew, to whatever the pointer is over by now.
        if (passedOn) continue;
        m_deliveringClick = true;
        PressButton(button);
        m_deliveringClick = false;
        // If the button is still down, its release comes later through OnButton.
        if (released) ReleaseButton(button);
    }
}

void RV3InputManager::FirePendingActivations() {
    // The signed difference also survives a counter wrap: due 1025 at time 1030 gives -5 and
    // fires. Removed entries stay in the list until the outermost event ends, so they are skipped
    // here.
    for (RV3InputActivation& a : m_activations)
        if (!a.removed && a.state == ActivationPending && static_cast<int32_t>(a.due - m_now) <= 0) Fire(a);
}

// Tells whether a second press could mean anything now: some window in the walk must have a live
// connection for the double press whose other buttons are already held. Otherwise OnButton need
// not keep the click pending.
bool RV3InputManager::DoublePressPossible(const RV3InputButton& button) {
    const RV3InputButton twice = button.WithDouble(true);
    RV3WindowIterator walk;
    for (walk.Begin(this); walk.phase != PhaseEnd; walk.Advance()) {
        WindowEntry* entry = EntryOf(walk.current);
        if (!entry) continue;
        if (ButtonAxis(twice, *entry, true)) continue;
        auto [from, to] = entry->buttons.equal_range(twice);
        for (auto it = from; it != to; ++it) {
            if (!Live(*it->second)) continue;
            bool others = true;
            for (const RV3InputButton& b : it->second->binding.buttons)
                if (!(b == twice) && !m_pressedButtons.count(b)) others = false;
            if (others) return true;
        }
    }
    return false;
}

void RV3InputManager::OnButton(const RV3InputButton& button, bool pressed) {
    EventScope scope(*this);
    if (pressed) {
        // A press of a button already recorded as down means its release was missed, so what it
        // was holding is ended first.
        if (m_pressedButtons.count(button))
            if (RV3InputActivation* a = FirstActivationHolding(button)) ReleaseActivation(*a);
        if (m_pendingClicks.count(button)) {
            PressButton(button.WithDouble(true));
            return;
        }
        if (DoublePressPossible(button)) {
            // When waiting, the press is held back; otherwise it goes on at once and the entry
            // only keeps the chance of a double press open.
            m_pendingClicks[button] = {m_now, false, !m_waitForDoubleClick};
            if (m_waitForDoubleClick) return;
        }
        PressButton(button);
        return;
    }
    EndAxis(RV3InputAxis(button, 1.0f, 0));
    if (auto it = m_pendingClicks.find(button); it != m_pendingClicks.end()) {
        it->second.released = true;
        // A press at 1000 released at 1080 sends nothing yet; with a 200 ms window, the first
        // Think from 1200 on sends both.
        if (m_waitForDoubleClick) return;
    }
    ReleaseButton(button);
}

// A message is timed when it is handled, which may be most of a frame after the last Think: a
// double click's window and a waiting press's due time run from the press itself.
int32_t RV3InputManager::HandleWindowMessage(plat::Window*, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    EventScope scope(*this);
    m_now = plat::MsecNow();
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Bit 30 of lParam is set when the key was already down, so auto-repeat is ignored.
        if (m_useDirectInputKeyboard || (static_cast<uint32_t>(lParam) & (1u << 30))) return -1;
        OnButton({m_keyboardId, static_cast<uint32_t>(wParam), 1, false}, true);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (m_useDirectInputKeyboard) return -1;
        OnButton({m_keyboardId, static_cast<uint32_t>(wParam), 1, false}, false);
        return 0;
    case WM_CHAR:
    case WM_UNICHAR: {
        if (m_useDirectInputKeyboard) return -1;
        // This value is a sender's probe for WM_UNICHAR support, not a character for the
        // listeners.
        if (wParam == UNICODE_NOCHAR) return 0;
        bool taken = false;
        // Iterates over a copy because a listener may unregister itself. The rest are still called
        // after one takes the character.
        for (const RV3TextListener& listener : std::set<RV3TextListener>(m_textListeners))
            if (listener.function(static_cast<wchar_t>(wParam), listener.user)) taken = true;
        return taken ? 1 : -1;
    }
    case WM_DEVICECHANGE:
        if (wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) EnumerateDevices();
        return 1;
    default: break;
    }
    if (m_useDirectInputMouse) return -1;
    struct MouseButtonMessage {
        uint32_t down;
        uint32_t up;
        uint32_t code;
    };
    static constexpr MouseButtonMessage kButtons[] = {
        {WM_LBUTTONDOWN, WM_LBUTTONUP, 0}, {WM_RBUTTONDOWN, WM_RBUTTONUP, 1}, {WM_MBUTTONDOWN, WM_MBUTTONUP, 2}};
    for (const MouseButtonMessage& b : kButtons)
        if (message == b.down || message == b.up) OnButton({m_mouseId, b.code, 0, false}, message == b.down);
    if (message == WM_XBUTTONDOWN || message == WM_XBUTTONUP) {
        const uint16_t which = HiWord(wParam);
        if (which == XBUTTON1 || which == XBUTTON2)
            OnButton({m_mouseId, which == XBUTTON1 ? 3u : 4u, 0, false}, message == WM_XBUTTONDOWN);
    }
    if (message == WM_MOUSEWHEEL || message == WM_MOUSEHWHEEL) {
        // The high word is signed: 0xFF88 is -120, one notch back, reported as magnitude 120 in
        // the negative direction.
        const auto d = static_cast<int16_t>(HiWord(wParam));
        if (d != 0)
            OnAxis(RV3InputAxis(m_mouseId, message == WM_MOUSEWHEEL ? GUID_ZAxis : GUID_RxAxis, d >= 0, 1.0f, 0),
                   static_cast<float>(std::abs(d)), false);
    }
    // Mouse messages end here even when they raised an event, so the caller goes on with them.
    return -1;
}

void RV3InputManager::UpdateActiveState() {
    plat::Window* window = GameWindow();
    if (!window) return;
    const bool active = window->IsActive();
    if (active == m_active) return;
    m_active = active;
    if (active) {
        window->ShowCursor(false);
        // The drawn cursor takes over where the system pointer stands: the window mouse then only
        // sums motion from the middle, and a device mouse only reports motion.
        int x = 0;
        int y = 0;
        uint32_t width = 0;
        uint32_t height = 0;
        window->CursorPosition(x, y);
        window->ClientSize(width, height);
        if (m_app) m_app->GetCursorManager().PlaceAtWindowPoint(x, y, width, height);
        return;
    }
    // Releases made while another window has the focus never arrive here, so whatever is held must
    // end now.
    ResetInput();
    window->ShowCursor(true);
    m_skipMouseDelta = true;
}

// Pending clicks go too: one delivered after the window came back would be a
// press whose release never comes.
void RV3InputManager::ResetInput() {
    EventScope scope(*this);
    m_pressedButtons.clear();
    for (RV3InputActivation& a : m_activations)
        if (!a.removed && a.state == ActivationFired) Finish(a);
    // Entries are only marked, since an event further out may still be using one; the outermost
    // EventScope frees them.
    for (RV3InputActivation& a : m_activations) a.removed = true;
    m_heldAxes.clear();
    m_pendingClicks.clear();
}

void RV3InputManager::SetUseDirectInputMouse(bool use) {
    if (use == m_useDirectInputMouse) return;
    m_useDirectInputMouse = use;
    // The enumeration carries the new choice into the records' disabled flags.
    EnumerateDevices();
}

void RV3InputManager::SetUseDirectInputKeyboard(bool use) {
    if (use == m_useDirectInputKeyboard) return;
    m_useDirectInputKeyboard = use;
    EnumerateDevices();
}

bool RV3InputManager::IsKeyDown(uint32_t virtualKey) const {
    return m_pressedButtons.count({m_keyboardId, virtualKey, 1, false}) != 0;
}

void RV3InputManager::LoadSettings(const RV3XMLTree& tree) {
    RV3ElementTrail::Read([&] { ReadSettings(tree); });
}

void RV3InputManager::ReadSettings(const RV3XMLTree& tree) {
    bool useMouse = false;
    ReadSwitchElement(L"useDirectInputMouse", tree, useMouse);
    // Goes through the setter, not the field, so that a changed mode reaches the devices.
    SetUseDirectInputMouse(useMouse);
    bool useKeyboard = false;
    ReadSwitchElement(L"useDirectInputKeyboard", tree, useKeyboard);
    SetUseDirectInputKeyboard(useKeyboard);
    ReadSwitchElement(L"waitForDoubleClick", tree, m_waitForDoubleClick);
    MakeBoundSerializer(&m_controllerDeadzone).ReadElementNotify(L"controllerDeadzone", tree);
    for (const RV3XMLElement* child : tree.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element || element->GetName() != L"binding") continue;
        RV3ElementTrail::Within(*element, [&] {
            // A fresh binding for each element keeps one element's buttons and axes out of the
            // next.
            RV3InputCallbackBinding binding;
            std::wstring name;
            MakeBoundSerializer(&name).ReadAttributeNotify(L"name", *element);
            MakeBoundSerializer(&binding).ReadXMLNotify(*element);
            AddBinding(name, binding);
        });
    }
}
