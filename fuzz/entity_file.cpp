// An entity file in the entities archive (markup or legacy form): the entity
// manager loads every type it defines, with the engine's classes, and makes
// an entity of each type.

#include <memory>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityManager.h"

int FuzzEntityFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session;
    session.LoadEntityFile(data, size);
    RV3EntityManager& entities = session.Entities();
    std::vector<RV3EntityBaseType*> types;
    for (const auto& [key, type] : entities.Types()) types.push_back(type.get());
    for (RV3EntityBaseType* type : types) {
        try {
            RV3EntityManager::CreateEntityFromType(type);
        } catch (const RV3Exception&) {
        }
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzEntityFile(data, size); }
#endif
