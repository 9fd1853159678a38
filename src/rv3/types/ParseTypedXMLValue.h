#pragma once
// Converts a value of one RV3ValueKind into storage of another, and the
// readers of numbers at the start of a text that the conversion and the
// expression compiler share.
//
// Numbers read from text keep the 32-bit results of the platform the data
// was written for: a whole number too large for 32 bits saturates at the
// 32-bit limit instead of wrapping.

#include <cstdint>
#include <string_view>

// Converts the value at source (of sourceKind) into the existing storage at
// destination (of destinationKind). True when the value was converted and
// stored; false, with the destination unchanged, for a null pointer or a
// pair of kinds that has no conversion. Raises RV3Exception "XML element is
// not a data element." when a tree that holds no data is asked for a scalar
// or text, rv3::BadLexicalCast when wide text is not wholly a number, and
// the XML reader's errors when text to be read as XML is malformed.
bool ParseTypedXMLValue(void* destination, int32_t destinationKind, const void* source, int32_t sourceKind);

// The longest decimal number at the start of text (after blanks), with
// fraction and exponent; 0 when there is none. Trailing characters are ignored.
float ParseLeadingFloat(std::string_view text);
// The longest whole number at the start of text (after blanks): an optional
// sign, then hexadecimal after "0x", octal after a leading 0, decimal
// otherwise. 0 when there is none; saturates at the int32_t range.
int32_t ParseLeadingInt32(std::string_view text);
// As ParseLeadingInt32 for an unsigned number: a minus sign negates modulo
// 2^32, and a magnitude above 0xFFFFFFFF saturates at 0xFFFFFFFF.
uint32_t ParseLeadingUInt32(std::string_view text);
