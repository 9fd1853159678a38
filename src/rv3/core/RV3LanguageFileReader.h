#pragma once
// Splits a language file (.str) into its key/value entries; the table decides
// which keys it acts on (see RV3Language).
//
// Format: UTF-8 bytes. A line ends at a line feed only, so a carriage return
// stays part of the line it is in.
//   KEY=VALUE      a key line: KEY is every byte before the first "=", VALUE
//                  every byte after it; nothing is trimmed
//   KEY=<<TERM     a value longer than two bytes that starts with "<<" opens a
//                  block: the value is the following lines, up to the first
//                  line that is exactly TERM, joined by line feeds (the line
//                  feed before TERM is not part of it); "<<" alone is a plain
//                  two-byte value
//   other lines    a line without "=" outside a block is a comment or blank
// Keys the tables act on:
//   %%LANGUAGE=en  the entries that follow belong to this language
//   %%NAME=name    the name of the next string
//   %%CATEGORY=c   one category of the next string (repeatable)
//   %%STRING=text  the string's text
// Writers end every line with a line feed and close every block; a reader
// still takes a last line without one, and a block whose terminator never
// comes runs to the end of the file.

#include <cstddef>
#include <string>

class RV3LanguageFileReader {
public:
    // Reads from bytes, which must outlive the reader.
    explicit RV3LanguageFileReader(const std::string& bytes);

    // The next entry; false at the end of the file.
    bool Next(std::string& key, std::string& value);

    // Reads a whole file in binary; false when it cannot be opened. The path
    // is resolved by the platform layer (separators, case).
    static bool ReadWholeFile(const std::string& path, std::string& bytes);

private:
    bool NextLine(std::string& line);

    const std::string& m_bytes;
    std::size_t        m_position = 0;
};
