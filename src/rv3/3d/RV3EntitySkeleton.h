#pragma once
// A skeleton: bones posed from animation states. Its own state and behaviour are not built yet; it
// draws, thinks and answers as its base does.

#include "rv3/entities/RV3EntityBase.h"

class RV3EntitySkeleton : public RV3EntityBase {
public:
    // Keeps the type, which must outlive the entity.
    explicit RV3EntitySkeleton(RV3EntityBaseType* type) : RV3EntityBase(type) {}
};
