#pragma once
// The small non-validating text XML reader. One reader core serves three
// character sources: UTF-8 bytes from a stream buffer, UTF-8 bytes in memory
// and wide text in memory (markup held in string tables).
//
// Grammar read: elements, attributes (no blanks around "=", values in double
// quotes or apostrophes), character data, CDATA sections, character
// references (decimal, or hexadecimal after "#x") and the named references of
// GetXMLEntityMap. Comments, processing instructions and a document type
// declaration are skipped. Every run of character data between two pieces of
// markup becomes one RV3XMLCData, whitespace-only runs included; text is
// neither trimmed nor normalized. Names are ASCII only.
//
// Errors are RV3XMLParsingException with the count of characters consumed
// when the error was found; the document entry points turn that into an
// RV3XMLException giving line, column and the text near the error. A
// document whose input ends while an element is open is refused, naming the
// element, at the end of the input (a file cut short must not read as a
// smaller document); wide markup read as content may leave its elements open.
// The reader never looks past the end of its input and keeps no recursion:
// nesting depth costs heap, not stack. Documents in memory (and streams,
// read into memory whole) are read a run of bytes at a time
// (RV3XMLByteParser), falling back to a character at a time at the first
// error or diagnostic.

#include <streambuf>

class RV3XMLTree;

class RV3XMLTextReader {
public:
    // Reads a document from the buffer's current position to its end into
    // root (which becomes the root element). Errors are positioned from the
    // start position.
    static void ReadDocument(RV3XMLTree& root, std::streambuf& in);
    // Reads a document held in memory into root.
    static void ReadDocument(RV3XMLTree& root, const char* begin, const char* end);
    // As ReadDocument, always a character at a time: the reference the
    // faster reading of runs of bytes is checked against.
    static void ReadDocumentByCharacter(RV3XMLTree& root, const char* begin, const char* end);
    // Reads wide markup as content of element, appending to its children;
    // errors stay RV3XMLParsingException with their position.
    static void ReadContent(RV3XMLTree& element, const wchar_t* begin, const wchar_t* end);
};
