#pragma once
// A brigade's supply and recruiting record: its number among its home
// city's brigades, the reinforcements it has taken in, the recruits gathered
// towards its next man, and the suppliers it shared supplies with last. Its
// supplies themselves are the commandable object's first cargo store. The
// brigade works on these through its upkeep, home and supply-sharing files;
// this part holds them, lists the ones its saved form keeps and renews the
// suppliers shared with.

#include <cstdint>
#include <list>
#include <vector>

#include "game/world/KVCmdObject.h"

class KVSavedFields;

struct KVBrigadeSupply {
    // The saved fields, in the element's order after the supplies: the home city's number,
    // the reinforcements and the recruit progress, each left out at 0 (the two counts are
    // saved unsigned, a negative one as 0). Answers the reinforcements as the element holds
    // them, which the unit count's default is reckoned from.
    uint32_t VisitSavedFields(KVSavedFields& fields);
    // Keeps the suppliers in reach now as those shared with last, unless they are the same.
    void RememberSuppliers(const std::vector<KVCmdObject*>& suppliers);

    int32_t                     homecitynumber    = 0;
    int32_t                     numreinforcements = 0;
    float                       recruitprogress   = 0.0f;
    std::list<KVCmdObject::Ref> sharedSuppliers;
};
