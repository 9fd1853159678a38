/*
 * Pairs a name with a value that the destructor deletes. Copying clones the value, while moving
 * and ReleaseValue pass the pointer on and leave null behind, so every method here must cope with
 * a null value.
 */
#include "rv3/xml/RV3XMLAttribute.h"

#include <utility>

#include "rv3/xml/RV3XMLDataAny.h"

namespace {

RV3XMLDataAny* CloneValue(const RV3XMLDataAny* value) {
    // The cast relies on the clone of a data node being a data node again.
    return value ? static_cast<RV3XMLDataAny*>(value->Clone()) : nullptr;
}

}  // namespace

RV3XMLAttribute::RV3XMLAttribute(const std::wstring& name, RV3XMLDataAny* value) : name(name), value(value) {}

RV3XMLAttribute::RV3XMLAttribute(const RV3XMLAttribute& other)
    : RV3XMLElement(other), name(other.name), value(CloneValue(other.value)) {}

RV3XMLAttribute& RV3XMLAttribute::operator=(const RV3XMLAttribute& other) {
    if (this != &other) {
        // Cloned before the delete, so that a clone that raises leaves the old value in place.
        RV3XMLDataAny* copy = CloneValue(other.value);
        delete value;
        value = copy;
        name = other.name;
    }
    return *this;
}

RV3XMLAttribute::RV3XMLAttribute(RV3XMLAttribute&& other) noexcept
    : RV3XMLElement(other), name(std::move(other.name)), value(std::exchange(other.value, nullptr)) {
    // A moved-from string has unspecified content; only clearing it guarantees the empty name.
    other.name.clear();
}

RV3XMLAttribute& RV3XMLAttribute::operator=(RV3XMLAttribute&& other) noexcept {
    if (this != &other) {
        delete value;
        value = std::exchange(other.value, nullptr);
        name = std::move(other.name);
        other.name.clear();
    }
    return *this;
}

RV3XMLAttribute::~RV3XMLAttribute() { delete value; }

RV3XMLDataAny* RV3XMLAttribute::ReleaseValue() { return std::exchange(value, nullptr); }

RV3XMLElement* RV3XMLAttribute::Clone() const { return new RV3XMLAttribute(*this); }

RV3XMLElement* RV3XMLAttribute::CloneMove() { return new RV3XMLAttribute(std::move(*this)); }

bool RV3XMLAttribute::IsEqual(const RV3XMLAttribute& other) const {
    if (name != other.name) return false;
    // With a null on either side, only two nulls are equal.
    if (!value || !other.value) return value == other.value;
    return value->IsEqual(*other.value);
}

// Swaps the sides: the virtual call picks other's class, and *this now selects the overload for
// attributes.
bool RV3XMLAttribute::IsEqual(const RV3XMLElement& other) const { return other.IsEqual(*this); }

void RV3XMLAttribute::WriteText(std::streambuf&) const {}
