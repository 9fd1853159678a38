#pragma once
// The fast reader of text documents held in memory as UTF-8: the grammar of
// RV3XMLTextReader.h, read a run of bytes at a time instead of a character
// at a time, building the same tree.
//
// It takes only documents that read without an error or a diagnostic. At
// the first thing that would raise or report one it stops and answers
// false; the caller then reads the document again with the reader that
// counts characters, which raises the error at its position (or reports the
// diagnostic) exactly as before.

class RV3XMLTree;

class RV3XMLByteParser {
public:
    // Reads a document into root, which must hold no children and no
    // attributes. On false root holds part of the document.
    static bool ReadDocument(RV3XMLTree& root, const char* begin, const char* end);
};
