#pragma once
// What the markup tokenizer cuts a configuration text into, in text
// order: character data, tags (RV3XMLTag.h) and the content of unparsed
// sections. The tree builder consumes a queue of them front to back.

#include <deque>
#include <memory>
#include <string>

class RV3XMLBlock {
public:
    enum Kind : int { kData = 0, kTag = 1, kUnparsed = 2 };

    explicit RV3XMLBlock(Kind kind) : kind(kind) {}
    virtual ~RV3XMLBlock() = default;

    const Kind kind;
};

// Character data between tags, leading blanks already dropped.
class RV3XMLData : public RV3XMLBlock {
public:
    explicit RV3XMLData(std::string text) : RV3XMLBlock(kData), text(std::move(text)) {}

    std::string text;
};

// The bytes of an unparsed section, taken as they are.
class RV3XMLDataUnparsed : public RV3XMLBlock {
public:
    explicit RV3XMLDataUnparsed(std::string text) : RV3XMLBlock(kUnparsed), text(std::move(text)) {}

    std::string text;
};

using RV3XMLBlockQueue = std::deque<std::unique_ptr<RV3XMLBlock>>;
