#pragma once
// Turns an error of the text XML parser, which knows only how many characters
// it had read, into the message a person can act on: line, column, the text
// nearby and the parser's own message, from entry 4 of the XML string table.

#include <cstdint>
#include <string>

#include "rv3/core/RV3Exception.h"

// Raises the positioned RV3XMLException for error found in text, with the
// given source name and line; raises error itself again when its position is
// not inside text. With endIsPosition the end of text counts as inside it:
// for an error about the end itself, whose place a person still needs.
[[noreturn]] void RaisePositionedXMLError(const RV3XMLParsingException& error, const std::wstring& text,
                                          const char* sourceFile, int32_t line, bool endIsPosition = false);
