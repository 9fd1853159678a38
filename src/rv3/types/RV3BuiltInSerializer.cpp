/*
 * Emits the leaf code of the built-in types for the whole program. A type added here needs
 * matching extern declarations in the header, and an extern without its line here fails at link
 * time.
 */
#include "rv3/types/RV3BuiltInSerializer.h"

// bool has no third line because its RV3BoundSerializer is a full specialisation, not a template
// to instantiate.
template class RV3BoundSerializerBase<bool>;
template class RV3BuiltInSerializer<bool>;
template class RV3BoundSerializerBase<int>;
template class RV3BuiltInSerializer<int>;
template class RV3BoundSerializer<int>;
template class RV3BoundSerializerBase<unsigned int>;
template class RV3BuiltInSerializer<unsigned int>;
template class RV3BoundSerializer<unsigned int>;
template class RV3BoundSerializerBase<long>;
template class RV3BuiltInSerializer<long>;
template class RV3BoundSerializer<long>;
template class RV3BoundSerializerBase<unsigned long>;
template class RV3BuiltInSerializer<unsigned long>;
template class RV3BoundSerializer<unsigned long>;
template class RV3BoundSerializerBase<float>;
template class RV3BuiltInSerializer<float>;
template class RV3BoundSerializer<float>;
template class RV3BoundSerializerBase<double>;
template class RV3BuiltInSerializer<double>;
template class RV3BoundSerializer<double>;
