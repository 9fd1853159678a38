#pragma once
// What a brigade's units read of it while they fight and steer, and the
// brigade keeps for them: the player's mark against attacking it, the
// separation switch and the spread kind, the speed it is held to, its charge,
// how long ago it last fought, and its combat stance. The brigade answers its
// units' questions from these (KVBrigadeUnitServices.cpp); this part holds
// them and lists the ones its saved form keeps.

#include <cstdint>

class KVSavedFields;

struct KVBrigadeCombatState {
    // The saved fields, after the rest of the element (older saves lack them and read the
    // defaults): the mark, the switch, the spread kind and the three combat timers.
    void VisitSavedFields(KVSavedFields& fields);

    bool    markedProtected = false;
    bool    separation      = true;
    int32_t spreadKind      = 0;       // 1 spreads loose
    float   speedOverride   = 0.0f;    // 0 or less: none
    float   chargeTagDay    = -1.0f;   // the game day of its last charge tag; below 0: none yet
    float   chargeValue     = 0.0f;
    bool    charging        = false;
    float   chargeLevel     = 0.0f;
    float   hitFraction     = 0.0f;
    // Days since its units last fought in melee, were hit by a brigade, were hit by anything else.
    float   meleeTimer      = 10.0f;
    float   brigadeHitTimer = 10.0f;
    float   otherHitTimer   = 10.0f;
    bool    combatStance    = false;
};
