#pragma once
// The tag over a commandable object that shows the progress of the command
// being carried out on it: a portrait icon, a line of text, a progress bar
// and two turning gears. Declared here is what the game scene's tooltip asks
// of it; filling and placing it come with the tags.

#include "game/world/KVTagBase.h"
#include "rv3/core/RV3PtrList.h"

class KVCmdObject;
class RV3Vector;

class KVObjectTag : public KVTagBase {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

    KVObjectTag(CmdObjectRef object, RV3EntityGUIWindow* parentWindow);

    // True when the screen point lies on the tag's icon, or else on its
    // background; a piece counts only where it exists and is a GUI sprite.
    bool HitTest(const RV3Vector& screen) const;

    // The object the tag follows; empty once it has died.
    const CmdObjectRef& GetObject() const { return m_object; }

private:
    CmdObjectRef m_object;
    float        m_largeGearAngle = 0.0f;
    float        m_smallGearAngle = 0.0f;
};
