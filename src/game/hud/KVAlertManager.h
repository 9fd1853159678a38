#pragma once
// The alert lights of the interface. Commandable objects raise the light for
// an attacked unit; the lights themselves come with the interface.

#include <array>
#include <cstdint>
#include <list>

#include "game/world/KVWorldContext.h"

class KVCmdObject;

class KVAlertManager {
public:
    virtual ~KVAlertManager();

    // Raises alert light 1 for the object.
    virtual void AlertUnitAttacked(KVCmdObject& object) = 0;

    // A current alert: its object and its kind, which picks its icon.
    struct Alert {
        KVWorldContext::WorldObjectRef object;
        uint32_t                       type = 0;
    };
    static constexpr uint32_t kGroupCount = 3;
    // The alerts of a group (0 to 2), which the strategy map marks.
    const std::list<Alert>& GetAlertGroup(uint32_t group) const { return m_groups.at(group); }

protected:
    std::array<std::list<Alert>, kGroupCount> m_groups;
};
