#pragma once
// The errors the serializer family raises, in one place so that every leaf
// words them alike: the engine-table messages with their placeholders filled
// in, and the fixed text of a type that has no text form. All carry the
// source name "RV3Serialize".

#include <cstdint>
#include <string>

// Entries of the engine's string table that the serializers use.
inline constexpr uint32_t kRV3EnumNotFoundNum       = 12;  // "%NUM%": a value without a name
inline constexpr uint32_t kRV3EnumNotFoundString    = 13;  // "%NAME%": a name without a value
inline constexpr uint32_t kRV3UnexpectedEndOfParams = 51;

// RV3ExceptionUnexpectedEndOfParams: a command line ran out of tokens.
[[noreturn]] void RV3SznThrowEndOfParams();
// RV3Exception "Could not serialize": the type has no text form.
[[noreturn]] void RV3SznThrowCouldNotSerialize();
// RV3Exception: no enumeration name for value (shown as unsigned decimal).
[[noreturn]] void RV3SznThrowEnumValueUnknown(uint32_t value);
// RV3Exception: name is no name of the enumeration.
[[noreturn]] void RV3SznThrowEnumNameUnknown(const std::wstring& name);
