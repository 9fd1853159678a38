#pragma once
// The alert lights of the interface. Commandable objects raise the light for
// an attacked unit; the lights, their pages and their per-frame pass come
// with the HUD (until then nothing is raised or shown).

#include <array>
#include <cstdint>
#include <list>

#include "game/world/KVWorldContext.h"

class KVCmdObject;
class KVEntityGameScene;

class KVAlertManager {
public:
    KVAlertManager() = default;
    explicit KVAlertManager(KVEntityGameScene* scene) : scene(scene) {}
    virtual ~KVAlertManager();
    KVAlertManager(const KVAlertManager&) = delete;
    KVAlertManager& operator=(const KVAlertManager&) = delete;

    // Finds and binds the alert elements; once, from the scene's Init.
    virtual void Init() {}
    // Once a frame.
    virtual void Update() {}
    // Raises alert light 1 for the object.
    virtual void AlertUnitAttacked(KVCmdObject& object) { (void)object; }

    // A current alert: its object and its kind, which picks its icon.
    struct Alert {
        KVWorldContext::WorldObjectRef object;
        uint32_t                       type = 0;
    };
    static constexpr uint32_t kGroupCount = 3;
    // The alerts of a group (0 to 2), which the strategy map marks.
    const std::list<Alert>& GetAlertGroup(uint32_t group) const { return m_groups.at(group); }

    KVEntityGameScene* scene = nullptr;  // not owned

protected:
    std::array<std::list<Alert>, kGroupCount> m_groups;
};
