#include "rv3/types/RV3SznSmartPtrContainer.h"

#include <boost/core/demangle.hpp>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"

void RV3SznThrowSmartPtrNameAlreadyMapped(const std::wstring& name) {
    RV3_THROW(RV3Exception,
              L"Serializer named '" + name + L"' already mapped to RV3Serializer<RV3SznSmartPtrContainer<T>>",
              "RV3Serialize");
}

// GCC's type_info names are mangled; the message shows the name a reader
// recognises ("KVQuestRewardGold", not "17KVQuestRewardGold").
void RV3SznThrowSmartPtrTypeNotMapped(const std::type_info& type) {
    RV3_THROW(RV3Exception,
              "RV3SznSmartPtrContainer<T> contains a type (" + boost::core::demangle(type.name()) +
                  ") that is not mapped in the serializer.",
              "RV3Serialize");
}
