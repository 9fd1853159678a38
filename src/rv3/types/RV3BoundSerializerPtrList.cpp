#include "rv3/types/RV3BoundSerializerPtrList.h"

#include <boost/core/demangle.hpp>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

void RV3SznThrowNameAlreadyMapped(const std::wstring& name) {
    RV3_THROW(RV3Exception, L"Serializer named '" + name + L"' already mapped to RV3Serializer<RV3PtrList<T>>",
              "RV3Serialize");
}

// GCC's type_info names are mangled; the message shows the name a reader
// recognises ("KVPressurePlateStatic", not "21KVPressurePlateStatic").
void RV3SznThrowTypeNotMapped(const std::type_info& type) {
    RV3_THROW(RV3Exception,
              "RV3PtrList<T> contains a type (" + boost::core::demangle(type.name()) +
                  ") that is not mapped in the serializer.",
              "RV3Serialize");
}
