// Bindings, callbacks and their dispatch: which connection reacts to a
// button or axis event and which handlers it calls.

#include <algorithm>
#include <cmath>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/input/RV3InputManager.h"

namespace {

constexpr uint32_t kDuplicateTextListener = 35;

bool SameButtonIgnoringDouble(const RV3InputButton& a, const RV3InputButton& b) {
    return a.code == b.code && a.isVKey == b.isVKey && a.device == b.device;
}

// A member of either form matches a single press; only a double member matches a double press.
bool Holds(const RV3InputCallbackBinding& binding, const RV3InputButton& button) {
    for (const RV3InputButton& member : binding.buttons)
        if (SameButtonIgnoringDouble(member, button) && (!button.isDouble || member.isDouble)) return true;
    return false;
}

bool Includes(const RV3InputCallbackBinding& x, const RV3InputCallbackBinding& y) {
    if (x.sustain < y.sustain) return false;
    return std::all_of(y.buttons.begin(), y.buttons.end(), [&](const RV3InputButton& b) { return Holds(x, b); });
}

bool HasDouble(const RV3InputCallbackBinding& binding) {
    return std::any_of(binding.buttons.begin(), binding.buttons.end(), [](const RV3InputButton& b) { return b.isDouble; });
}

bool HasDoubleThatOtherLacks(const RV3InputCallbackBinding& x, const RV3InputCallbackBinding& y) {
    for (const RV3InputButton& b : x.buttons) {
        if (!b.isDouble) continue;
        const bool inOther = std::any_of(y.buttons.begin(), y.buttons.end(), [&](const RV3InputButton& o) {
            return o.isDouble && o.code == b.code && o.device == b.device;
        });
        if (!inOther) return true;
    }
    return false;
}

}  // namespace

bool operator<(const RV3TextListener& a, const RV3TextListener& b) {
    const auto ua = reinterpret_cast<uintptr_t>(a.user);
    const auto ub = reinterpret_cast<uintptr_t>(b.user);
    if (ua != ub) return ua < ub;
    return reinterpret_cast<uintptr_t>(a.function) < reinterpret_cast<uintptr_t>(b.function);
}

RV3InputManager::EventScope::EventScope(RV3InputManager& manager) : m_manager(manager) {
    if (m_manager.m_eventDepth++ == 0) ++m_manager.m_eventSerial;
}

RV3InputManager::EventScope::~EventScope() {
    if (--m_manager.m_eventDepth == 0) m_manager.SweepRemoved();
}

bool RV3InputManager::Live(const RV3InputConnection& connection) const {
    return !connection.removed && !(m_eventDepth > 0 && connection.serial == m_eventSerial);
}

void RV3InputManager::SweepRemoved() {
    std::erase_if(m_activations, [](const RV3InputActivation& a) { return a.removed || a.connection->removed; });
    for (auto entry = m_windowIndex.begin(); entry != m_windowIndex.end();) {
        std::erase_if(entry->second.buttons, [](const auto& e) { return e.second->removed; });
        std::erase_if(entry->second.axes, [](const auto& e) { return e.second->removed; });
        entry = entry->second.buttons.empty() && entry->second.axes.empty() ? m_windowIndex.erase(entry) : std::next(entry);
    }
    std::erase_if(m_connections, [](const RV3InputConnection& c) { return c.removed; });
}

RV3InputManager::WindowEntry* RV3InputManager::EntryOf(RV3EntityGUIWindow* window) {
    auto it = m_windowIndex.find(window);
    return it == m_windowIndex.end() ? nullptr : &it->second;
}

void RV3InputManager::AddBinding(const std::wstring& name, const RV3InputCallbackBinding& binding) {
    NameBindings& own = m_bindingIndex[name];
    if (own.entries.count(&binding))
        RV3_THROW(RV3Exception, L"Binding named '" + name + L"' duplicates existing binding in input manager.",
                  "RV3InputManager.cpp");
    const BindingEntry after = own.entries.empty() ? m_bindings.upper_bound(name) : std::next(own.last);
    const BindingEntry added = m_bindings.insert(after, {name, binding});
    own.entries.insert(added);
    own.last = added;
    auto [cfrom, cto] = m_callbacks.equal_range(name);
    for (auto it = cfrom; it != cto; ++it) ConnectCallback(binding, it->second);
}

void RV3InputManager::AddCallback(const std::wstring& name, const RV3InputCallbackSpec& spec) {
    auto [from, to] = m_callbacks.equal_range(name);
    for (auto it = from; it != to; ++it)
        if (SameSpec(it->second, spec))
            RV3_THROW(RV3Exception, L"Callback named '" + name + L"' duplicates existing callback in input manager.",
                      "RV3InputManager.cpp");
    const RV3InputCallbackSpec& stored = m_callbacks.insert(to, {name, spec})->second;
    auto [bfrom, bto] = m_bindings.equal_range(name);
    for (auto it = bfrom; it != bto; ++it) ConnectCallback(it->second, stored);
}

// Connections are appended: only their pointers and the first of equal
// bindings (the earliest made) are ever looked up.
void RV3InputManager::ConnectCallback(const RV3InputCallbackBinding& binding, const RV3InputCallbackSpec& spec) {
    RV3InputConnection& connection = m_connections.emplace_back(RV3InputConnection{binding, spec, m_eventSerial, false});
    WindowEntry& entry = m_windowIndex[spec.owner];
    for (const RV3InputButton& button : binding.buttons) entry.buttons.insert({button, &connection});
    for (const RV3InputAxis& axis : binding.axes) entry.axes.insert({axis, &connection});
}

void RV3InputManager::RemoveCallback(const std::wstring& name, const RV3InputCallbackSpec& spec) {
    EventScope scope(*this);
    for (RV3InputActivation& a : m_activations)
        if (SameSpec(a.connection->spec, spec)) a.removed = true;
    auto [from, to] = m_callbacks.equal_range(name);
    for (auto it = from; it != to;) {
        if (SameSpec(it->second, spec)) {
            DisconnectCallback(spec);
            it = m_callbacks.erase(it);
        } else {
            ++it;
        }
    }
}

void RV3InputManager::DisconnectCallback(const RV3InputCallbackSpec& spec) {
    EventScope scope(*this);
    for (RV3InputConnection& c : m_connections)
        if (SameSpec(c.spec, spec)) c.removed = true;
}

void RV3InputCallbackHandle::Register(RV3InputManager* manager, const std::wstring& name,
                                      const RV3InputCallbackSpec& spec) {
    if (m_manager && m_manager == manager && m_name == name && SameSpec(m_spec, spec)) return;
    Unregister();
    // The handle takes the registration only once it is made, so a duplicate
    // leaves nothing for a later Unregister to remove.
    manager->AddCallback(name, spec);
    m_manager = manager;
    m_name = name;
    m_spec = spec;
}

bool RV3InputCallbackHandle::IsActive() const { return m_manager && m_manager->IsCallbackActive(m_spec); }

bool RV3InputManager::IsCallbackActive(const RV3InputCallbackSpec& spec) const {
    for (const RV3InputConnection& connection : m_connections)
        if (!connection.removed && connection.spec.active && SameSpec(connection.spec, spec)) return true;
    return false;
}

void RV3InputCallbackHandle::Unregister() {
    if (!m_manager) return;
    RV3InputManager* manager = m_manager;
    m_manager = nullptr;
    manager->RemoveCallback(m_name, m_spec);
    m_name.clear();
    m_spec.owner = nullptr;
}

void RV3InputManager::ReleaseBinding(const std::wstring& name) {
    EventScope scope(*this);
    auto [from, to] = m_bindings.equal_range(name);
    for (auto it = from; it != to; ++it) {
        auto c = std::find_if(m_connections.begin(), m_connections.end(), [&](const RV3InputConnection& k) {
            return !k.removed && SameBinding(k.binding, it->second);
        });
        if (c == m_connections.end()) continue;
        for (RV3InputActivation& a : m_activations)
            if (!a.removed && SameBinding(a.connection->binding, c->binding)) {
                ReleaseActivation(a);
                break;
            }
    }
}

void RV3InputManager::AddCursorMotion(float motion, float threshold) {
    EventScope scope(*this);
    for (RV3InputActivation& a : m_activations) {
        if (a.removed || a.state != ActivationPending || !a.connection->spec.cursorDriven) continue;
        a.motion += motion;
        if (std::fabs(a.motion) > threshold) Fire(a);
    }
}

void RV3InputManager::AddTextListener(RV3TextListenerFunction function, void* user, RV3TextListenerHandle& handle) {
    const RV3TextListener entry{function, user};
    if (!m_textListeners.insert(entry).second)
        RV3_THROW(RV3Exception, LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kDuplicateTextListener)),
                  "RV3InputManager.cpp");
    handle.Assign(this, entry);
}

void RV3InputManager::RemoveTextListener(const RV3TextListener& entry) { m_textListeners.erase(entry); }

void RV3TextListenerHandle::Remove() {
    if (!m_manager) return;
    m_manager->RemoveTextListener(m_entry);
    m_manager = nullptr;
}

void RV3TextListenerHandle::Assign(RV3InputManager* manager, const RV3TextListener& entry) {
    Remove();
    m_manager = manager;
    m_entry = entry;
}

RV3InputActivation& RV3InputManager::AddActivation(RV3InputConnection* connection) {
    auto position = std::find_if(m_activations.begin(), m_activations.end(), [&](const RV3InputActivation& a) {
        return connection->binding < a.connection->binding;
    });
    RV3InputActivation activation;
    activation.connection = connection;
    activation.due = m_now;
    return *m_activations.insert(position, activation);
}

void RV3InputManager::RemoveActivation(RV3InputActivation& activation) { activation.removed = true; }

RV3InputActivation* RV3InputManager::FirstActivationHolding(const RV3InputButton& button) {
    for (RV3InputActivation& a : m_activations)
        if (!a.removed && Holds(a.connection->binding, button)) return &a;
    return nullptr;
}

void RV3InputManager::Fire(RV3InputActivation& activation) {
    RV3InputConnection& c = *activation.connection;
    if (c.spec.pressHandler && !c.spec.pressHandler(c.binding, c.spec)) return;
    // A handler that removed its own callback ended the activation with it.
    if (activation.removed) return;
    activation.state = ActivationFired;
    c.spec.active = true;
    for (const RV3InputButton& button : c.binding.buttons) m_pendingClicks.erase(button);
    if (activation.released || c.binding.sustain > 0) ReleaseActivation(activation);
}

void RV3InputManager::ReleaseActivation(RV3InputActivation& activation) {
    if (activation.removed) return;
    if (activation.state == ActivationPending) {
        activation.released = true;
        if (!activation.waitDouble) Fire(activation);
        return;
    }
    const bool tap = activation.connection->binding.sustain > 0;
    if (tap && activation.state == ActivationFinished) {
        RemoveActivation(activation);
        return;
    }
    Finish(activation);
    if (!tap) RemoveActivation(activation);
}

void RV3InputManager::Finish(RV3InputActivation& activation) {
    RV3InputConnection& c = *activation.connection;
    activation.state = ActivationFinished;
    c.spec.active = false;
    if (c.spec.releaseHandler) c.spec.releaseHandler(c.binding, c.spec);
}

bool RV3InputManager::Considered(RV3InputConnection& connection, RV3WindowIteratorPhase phase) {
    if (!Live(connection)) return false;
    if (phase == PhaseCursor && !connection.spec.cursorDriven) return false;
    return !connection.spec.acceptHandler || connection.spec.acceptHandler(connection.binding, connection.spec, phase);
}

void RV3InputManager::ChooseCandidate(RV3InputConnection* candidate, bool satisfied) {
    const RV3InputCallbackBinding& binding = candidate->binding;
    if (!m_best) {
        if (satisfied) {
            m_best = candidate;
        } else {
            m_waitDouble = HasDouble(binding) || m_waitDouble;
            m_wait = binding.sustain + (HasDouble(binding) ? m_doubleClickWindow : m_chordWait);
        }
        return;
    }
    const RV3InputCallbackBinding& best = m_best->binding;
    if (!Includes(binding, best) || SameBinding(binding, best)) return;
    if (satisfied && binding.sustain == best.sustain) {
        m_best = candidate;
        m_wait = 0;
        m_waitDouble = false;
        return;
    }
    uint32_t wait = binding.sustain + m_chordWait;
    if (HasDoubleThatOtherLacks(binding, best)) {
        m_waitDouble = true;
        wait = binding.sustain + m_doubleClickWindow;
    }
    m_wait = std::max(m_wait, wait);
}

void RV3InputManager::PressButton(const RV3InputButton& button) {
    EventScope scope(*this);
    if (button.isDouble) m_pendingClicks.erase(button.WithDouble(false));
    m_best = nullptr;
    m_wait = 0;
    m_waitDouble = false;
    m_pressedButtons.insert(button);

    RV3WindowIterator walk;
    for (walk.Begin(this); walk.phase != PhaseEnd; walk.Advance()) {
        WindowEntry* entry = EntryOf(walk.current);
        if (!entry || ButtonAxis(button, *entry, true)) continue;
        auto [from, to] = entry->buttons.equal_range(button);
        for (auto it = from; it != to; ++it) {
            RV3InputConnection* c = it->second;
            if (!Considered(*c, walk.phase)) continue;
            const bool all = std::all_of(c->binding.buttons.begin(), c->binding.buttons.end(),
                                         [&](const RV3InputButton& b) { return m_pressedButtons.count(b) != 0; });
            const bool taken = std::any_of(m_activations.begin(), m_activations.end(), [&](const RV3InputActivation& a) {
                return !a.removed && (a.state == ActivationFired || a.state == ActivationFinished) &&
                       Holds(a.connection->binding, button);
            });
            ChooseCandidate(c, all && !taken);
        }
        // A click delivered after the double-click window cannot become a double press any more.
        if (button.isDouble || m_deliveringClick) continue;
        auto [dfrom, dto] = entry->buttons.equal_range(button.WithDouble(true));
        for (auto it = dfrom; it != dto; ++it)
            if (Considered(*it->second, walk.phase)) ChooseCandidate(it->second, false);
    }
    if (!m_best) return;
    RV3InputConnection* best = m_best;
    for (RV3InputActivation& a : m_activations)
        if (!a.removed && (a.state == ActivationAxisDriven || a.state == ActivationPending) &&
            Includes(best->binding, a.connection->binding)) {
            RemoveActivation(a);
            break;
        }
    RV3InputActivation& activation = AddActivation(best);
    if (m_wait > 0) {
        activation.due = m_now + m_wait;
        activation.waitDouble = m_waitDouble;
        activation.state = ActivationPending;
        return;
    }
    Fire(activation);
}

void RV3InputManager::ReleaseButton(const RV3InputButton& button) {
    EventScope scope(*this);
    if (RV3InputActivation* a = FirstActivationHolding(button)) ReleaseActivation(*a);
    m_pressedButtons.erase(button);
    m_pressedButtons.erase(button.WithDouble(!button.isDouble));
}

bool RV3InputManager::ButtonAxis(const RV3InputButton& button, WindowEntry& entry, bool pressed) {
    const RV3InputAxis axis(button, 1.0f, 0);
    auto [from, to] = entry.axes.equal_range(axis);
    auto first = std::find_if(from, to, [&](const auto& e) { return Live(*e.second); });
    if (first == to) return false;
    const RV3InputConnection& c = *first->second;
    if (!c.binding.buttons.empty() && !c.spec.active) return false;
    if (pressed)
        m_heldAxes[axis] = 1.0f;
    else
        EndAxis(axis);
    return true;
}

void RV3InputManager::OnAxis(const RV3InputAxis& axis, float magnitude, bool continuing) {
    EventScope scope(*this);
    RV3WindowIterator walk;
    for (walk.Begin(this); walk.phase != PhaseEnd; walk.Advance()) {
        WindowEntry* entry = EntryOf(walk.current);
        if (!entry) continue;
        bool taken = false;
        std::vector<std::pair<const RV3InputAxis*, RV3InputConnection*>> candidates;
        auto [from, to] = entry->axes.equal_range(axis);
        for (auto it = from; it != to; ++it) {
            RV3InputConnection& c = *it->second;
            if (!Considered(c, walk.phase)) continue;
            if (c.binding.buttons.empty()) {
                candidates.push_back({&it->first, &c});
            } else if (c.spec.active) {
                if (c.spec.axisHandler) c.spec.axisHandler(c.binding, c.spec, it->first, magnitude * it->first.sensitivity);
                taken = true;
            }
        }
        if (!taken)
            for (const auto& candidate : candidates) {
                const RV3InputAxis* bound = candidate.first;
                RV3InputConnection* c = candidate.second;
                if (c->removed) continue;
                const float value = magnitude * bound->sensitivity;
                if (continuing) {
                    const bool held = std::any_of(m_activations.begin(), m_activations.end(), [&](const auto& a) {
                        return !a.removed && SameBinding(a.connection->binding, c->binding);
                    });
                    if (held) {
                        taken = true;
                    } else {
                        taken = !c->spec.pressHandler || c->spec.pressHandler(c->binding, c->spec);
                        if (!taken || c->removed) continue;
                        AddActivation(c);
                    }
                    if (c->spec.axisHandler) c->spec.axisHandler(c->binding, c->spec, *bound, value);
                } else {
                    taken = !c->spec.pressHandler || c->spec.pressHandler(c->binding, c->spec);
                    if (taken && c->spec.axisHandler) c->spec.axisHandler(c->binding, c->spec, *bound, value);
                    if (c->spec.releaseHandler) c->spec.releaseHandler(c->binding, c->spec);
                }
            }
        if (taken) return;
    }
}

void RV3InputManager::EndAxis(const RV3InputAxis& axis) {
    if (!m_heldAxes.count(axis)) return;
    EventScope scope(*this);
    for (RV3InputActivation& a : m_activations) {
        if (a.removed) continue;
        RV3InputConnection& c = *a.connection;
        if (!c.binding.buttons.empty() || c.binding.axes.empty()) continue;
        if (auto own = c.binding.axes.find(axis); own != c.binding.axes.end() && c.spec.axisHandler)
            c.spec.axisHandler(c.binding, c.spec, *own, 0.0f);
        const bool otherHeld = std::any_of(c.binding.axes.begin(), c.binding.axes.end(), [&](const RV3InputAxis& x) {
            return !SameAxis(x, axis) && m_heldAxes.count(x) != 0;
        });
        if (otherHeld || a.removed) continue;
        if (c.spec.releaseHandler) c.spec.releaseHandler(c.binding, c.spec);
        RemoveActivation(a);
    }
    m_heldAxes.erase(axis);
}
