/*
 * Hands an object from its present faction's lists to those of its new one, passing over a null
 * faction.
 */
#include "game/scripts/KVRosterScriptCommands.h"

#include "game/factions/KVEntityFaction.h"

void KVScriptCommandSetFaction::SwitchObjectFaction::operator()(KVCmdObject& object) const {
    KVCmdObject::Ref self;
    object.GetTrackedSelf(self);
    // Must precede the setters below, which can change what GetFaction answers.
    if (KVEntityFaction* from = object.GetFaction()) from->RemoveObject(self);
    if (!command.keepCaptor) object.SetCaptorFaction(-1);
    object.SetOwnFaction(newFaction);
    KVCmdObject::Ref again;
    object.GetTrackedSelf(again);
    if (KVEntityFaction* to = object.GetFaction()) to->AddObject(again);
}
