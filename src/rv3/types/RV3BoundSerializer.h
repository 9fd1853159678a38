#pragma once
// The bound serializers of the engine's own leaf types: built-in values,
// bool, both string types and named enumerations. Code that binds fields
// includes this header; class types add their own leaves on the same base
// (RV3BoundSerializerBase.h).

#include "rv3/types/RV3BoundSerializerBase.h"
#include "rv3/types/RV3BoundSerializerBool.h"
#include "rv3/types/RV3BoundSerializerEnum.h"
#include "rv3/types/RV3BoundSerializerString.h"
#include "rv3/types/RV3BuiltInSerializer.h"
