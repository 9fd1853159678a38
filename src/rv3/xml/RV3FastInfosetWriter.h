#pragma once
// Writes an XML tree as a Fast Infoset document (ITU-T X.891), the binary
// form of saved games and campaign files. Every repeated name and value is
// written once and referred to by table index afterwards.
//
// Document layout, as written:
//   E0 00 00 01 00                 identification, version 1, no optional parts
//   element   0, attribute bit, 1111 0 0 (literal name, no prefix, no
//             namespace), name (identifying string or index on the first bit);
//             with attributes, each: 0 11110 0 0, name, value (first bit);
//             then 1111 after the last attribute
//   children  elements and character chunks (10, value on the third bit),
//             each starting on an octet boundary: an item that would start
//             on the fifth bit is preceded by 0000
//   1111      end of an element's children; 1111 again ends the document,
//             and the last octet is completed with zero bits
// Names use LOCAL-NAME only; the empty name is written as its index 0.
// Character data with an empty text is left out.

#include <ostream>

class RV3XMLTree;

class RV3FastInfosetWriter {
public:
    // Writes root as a complete document into the stream's buffer. The stream
    // raises its failure exception from then on, also when its buffer refuses
    // octets or fails to flush them.
    static void WriteDocument(const RV3XMLTree& root, std::ostream& out);
};
