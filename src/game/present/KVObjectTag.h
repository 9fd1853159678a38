#pragma once
// The tag over a commandable object that shows the progress of the command
// being carried out on it: a portrait icon, a line of text, a progress bar
// and two turning gears. The object fills it each frame; the tag ends itself
// once the object has died.
//
// Presentation, above the world: the interface makes it for the object
// (KVWorldEvents::AddObjectTag).

#include "game/world/KVTagBase.h"
#include "rv3/core/RV3PtrList.h"

class KVCmdObject;
class RV3Vector;

class KVObjectTag : public KVTagBase {
public:
    using CmdObjectRef = RV3PtrListIterTypes::tracked_iterator<KVCmdObject>;

    KVObjectTag(CmdObjectRef object, RV3EntityGUIWindow* parentWindow);

    // The object's progress and place on screen, the gears turned by the
    // scaled frame time, the text and background while the object hovers
    // it (hover mode 0), the bar and the gears, all at the interface fade.
    void Update(float frameMs) override;

    // True when the screen point lies on the tag's icon, or else on its
    // background; a piece counts only where it exists and is a GUI sprite.
    bool HitTest(const RV3Vector& screen) const;

    // The object the tag follows; empty once it has died.
    const CmdObjectRef& GetObject() const { return m_object; }
    // Radians within one turn.
    float GetLargeGearAngle() const { return m_largeGearAngle; }
    float GetSmallGearAngle() const { return m_smallGearAngle; }

private:
    void TurnGears(float seconds);
    void PlaceGears(float alpha);

    CmdObjectRef m_object;
    float        m_largeGearAngle = 0.0f;
    float        m_smallGearAngle = 0.0f;
};
