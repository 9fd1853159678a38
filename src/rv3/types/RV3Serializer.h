#pragma once
// The type serializer of T (see RV3SerializerBase.h) and the shortest way to
// bind a field: one bound serializer per field and operation.
//
//   MakeBoundSerializer(&m_speed, 1.0f).WriteElementNotify(L"speed", tree);
//   MakeBoundSerializer(&m_name).ReadElementNotify(L"name", tree);
//
// Each binding with a default makes a fresh heap copy of the default, which
// lives exactly as long as the bound serializer.

#include <memory>
#include <type_traits>

#include "rv3/types/RV3SerializerBase.h"

template <class T>
class RV3Serializer : public RV3SerializerBase<T> {
public:
    RV3Serializer() = default;
};

// value bound without a default.
template <class T>
RV3BoundSerializer<T> MakeBoundSerializer(T* value) {
    return RV3Serializer<T>().Bind(value);
}

// value bound with a default (a heap copy of defaultValue) and T's standard
// assignment and equality.
template <class T>
RV3BoundSerializer<T> MakeBoundSerializer(T* value, const std::type_identity_t<T>& defaultValue) {
    return RV3Serializer<T>().SetDefault(std::make_unique<T>(defaultValue)).Bind(value);
}
