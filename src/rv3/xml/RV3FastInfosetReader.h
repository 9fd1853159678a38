#pragma once
// Reads a Fast Infoset document (ITU-T X.891) into an XML tree: the binary
// form of saved games and campaign files. Accepts what RV3FastInfosetWriter
// writes and what other conforming writers make of plain XML: element and
// attribute names given as ELEMENT-NAME or ATTRIBUTE-NAME indices, character
// data in UTF-8 and the built-in encoding algorithms short, int, long,
// boolean, float and double.
//
// Refused, each with its own error: optional header components (initial
// vocabulary, declarations, encoding scheme), prefixes, namespaces,
// processing instructions, comments, document type declarations, entity
// references, UTF-16 and restricted-alphabet text, other algorithms.
//
// Documents travel between players, so nothing read is trusted: every table
// index is checked against its table, content is read in slices that stop at
// the end of the input, and a document that ends early is an error, never a
// shorter tree. The nesting depth costs heap, not stack.
//
// The input is decoded from blocks copied out of the stream buffer's get
// area (FIBitReader); bytes taken beyond the document are put back, so the
// stream goes on just after it.

#include <istream>

class RV3XMLTree;

class RV3FastInfosetReader {
public:
    // Clears root and reads a document from the stream's current position
    // into it. Malformed documents raise RV3Exception, and so does input that
    // ends early, with the octet of the document where it ends. The stream
    // raises its failure exception on a bad, failed or end-of-file state
    // while the document is read, and on a failed state afterwards.
    static void ReadDocument(RV3XMLTree& root, std::istream& in);
};
