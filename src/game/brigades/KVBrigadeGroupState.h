#pragma once
// A brigade's place in its group and its formation: the links to its
// neighbours with the formation slots they hold, how wide its layout was
// last fitted, and the march and line flags the group rows, the movement
// target and the move speed read. The brigade works on these through its
// group, formation and placement files; this part holds them and lists the
// ones its saved form keeps.

#include "game/brigades/KVBrigadeGroupLinks.h"

class KVBrigade;
class KVSavedFields;

struct KVBrigadeGroupState {
    explicit KVBrigadeGroupState(KVBrigade* owner) : links(owner) {}

    // The saved fields, in the element's order: the formations of slots 0-2 (an empty slot
    // writes nothing), then the group offsets of slots 1 and 2, written only while the owner
    // is grouped in layer 0 and the slot holds a formation.
    void VisitSavedFields(KVSavedFields& fields);
    // Linked in any direction of the layer.
    bool IsGrouped(int32_t layer) const;

    KVBrigadeGroupLinks links;
    float               layoutWidth = 0.0f;
    // Fights in its line (false: it swarms); kept expanded after a merge.
    bool                keepFormation = true;
    bool                keepExpanded  = false;
    // A follower has reached its place in a group march; mayArrive lets it become so.
    bool                arrived   = false;
    bool                mayArrive = false;
    // The target follows the group leader as it moves.
    bool                targetFollowsLeader = false;
    // Set on a group's leader by the target-formation preview.
    bool                targetBlocked = false;
    // A follower moving to its group slot, which the move speed reads.
    bool                outOfPlace = false;
    // The last SetStanceDelays was for a formed-up brigade.
    bool                formed = false;
    // Whether its front holds (else its units swarm), and the game day that was last looked at.
    bool                frontHeld     = true;
    float               frontCheckDay = 0.0f;
    float               swarmCheckDay = 0.0f;
};
