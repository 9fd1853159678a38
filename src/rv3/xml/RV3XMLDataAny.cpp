/*
 * Gives data nodes their default behaviour as holders of a single value. A concrete class supplies
 * that value through one getter of a pair, and the other getter reaches it from here. The two
 * defaults call each other, so a class that overrides neither would recurse without end. Default
 * text output goes through GetString.
 */
#include "rv3/xml/RV3XMLDataAny.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/xml/RV3XMLTextSink.h"

namespace {

[[noreturn]] void RefuseIndex(const char* getter) {
    RV3_THROW(RV3Exception, std::string("XML type does not support ") + getter + "(ndx > 0).", "RV3XMLElement");
}

}  // namespace

RV3StringRef RV3XMLDataAny::GetExactString() const { return GetString(); }

uint32_t RV3XMLDataAny::Count() const { return 1; }

int16_t RV3XMLDataAny::GetShort(uint32_t index) const {
    if (index != 0) RefuseIndex("GetShort");
    return GetShort();
}
int16_t RV3XMLDataAny::GetShort() const { return GetShort(0u); }

// On a node that keeps this default, GetInt(3) raises "XML type does not support GetInt(ndx >
// 0).", while GetInt(0) goes on to the plain getter.
int32_t RV3XMLDataAny::GetInt(uint32_t index) const {
    if (index != 0) RefuseIndex("GetInt");
    return GetInt();
}
int32_t RV3XMLDataAny::GetInt() const { return GetInt(0u); }

int64_t RV3XMLDataAny::GetLong(uint32_t index) const {
    if (index != 0) RefuseIndex("GetLong");
    return GetLong();
}
int64_t RV3XMLDataAny::GetLong() const { return GetLong(0u); }

float RV3XMLDataAny::GetFloat(uint32_t index) const {
    if (index != 0) RefuseIndex("GetFloat");
    return GetFloat();
}
float RV3XMLDataAny::GetFloat() const { return GetFloat(0u); }

double RV3XMLDataAny::GetDouble(uint32_t index) const {
    if (index != 0) RefuseIndex("GetDouble");
    return GetDouble();
}
double RV3XMLDataAny::GetDouble() const { return GetDouble(0u); }

bool RV3XMLDataAny::GetBool(uint32_t index) const {
    if (index != 0) RefuseIndex("GetBool");
    return GetBool();
}
bool RV3XMLDataAny::GetBool() const { return GetBool(0u); }

// Flush comes last so that out has the whole text when the call returns.
void RV3XMLDataAny::WriteText(std::streambuf& out) const {
    RV3XMLTextSink sink(out);
    sink.Raw(GetString().Get());
    sink.Flush();
}
