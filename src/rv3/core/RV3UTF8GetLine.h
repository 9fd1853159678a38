#pragma once
// Reads one line of UTF-8 text from a byte stream into wide text, the way
// script files are read: the separator ends the line and is consumed but not
// stored. Reaching the end of the input sets the stream's end-of-file state,
// and when the line is empty its failure state too, so a read loop stops
// after the last line that holds anything or ends in a separator followed by
// more input. Malformed bytes raise RV3UnicodeException with the decoder's
// message; text then holds what was decoded before them.
//
// A line longer than maxLength characters is not read whole: text then holds
// its first maxLength + 1 characters and the rest stays in the stream, so a
// caller that bounds its lines tells a line too long by text's size alone.

#include <cstddef>
#include <istream>
#include <string>

std::istream& RV3UTF8GetLine(std::istream& stream, std::wstring& text, wchar_t separator,
                             std::size_t maxLength = std::wstring::npos - 1);
