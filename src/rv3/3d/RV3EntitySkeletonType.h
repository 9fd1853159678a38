#pragma once
// The type of skeletons: bones and their animation states (class "skeleton"). It answers 'SKEL' and
// 'UNKN'. The definition's own keys are not read yet: the type holds what every entity type holds
// (key, instance count, variables).

#include <cstdint>
#include <memory>

#include "rv3/3d/RV3EntitySkeleton.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"

class RV3App;
class RV3ConfigNode;

class RV3EntitySkeletonType : public RV3EntityBaseType {
public:
    RV3EntitySkeletonType(RV3App* app, RV3ConfigNode* definition) : RV3EntityBaseType(app, definition) {}

    // A new skeleton of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override {
        return std::make_unique<RV3EntitySkeleton>(this);
    }
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassSKEL || RV3EntityBaseType::IsA(classId);
    }
};

// Registered under "skeleton".
using RV3EntitySkeletonPrototype = RV3EntityTypePrototypeOf<RV3EntitySkeletonType>;
