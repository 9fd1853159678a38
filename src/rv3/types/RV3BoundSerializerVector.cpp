/*
 * Emits the shared code of the three vector leaves; dropping a line leaves its extern declaration
 * without a definition.
 */
#include "rv3/types/RV3BoundSerializerVector.h"

template class RV3BoundSerializerBase<RV3Vector>;
template class RV3BoundSerializerVector<RV3Vector>;
template class RV3BoundSerializerBase<RV3Vector3D>;
template class RV3BoundSerializerVector<RV3Vector3D>;
template class RV3BoundSerializerBase<RV3VRect>;
template class RV3BoundSerializerVector<RV3VRect>;
