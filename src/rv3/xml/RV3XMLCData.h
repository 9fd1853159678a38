#pragma once
// Character data: a run of text in an XML tree, and every attribute value the
// text reader makes. Its items are its words (runs of non-whitespace); the
// plain getters convert the whole text, the indexed ones one word.

#include <cstdint>
#include <string>
#include <string_view>

#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLText.h"

class RV3XMLCData final : public RV3XMLDataAny {
public:
    RV3XMLCData() = default;
    explicit RV3XMLCData(std::wstring_view initial) : text(initial) {}
    explicit RV3XMLCData(const wchar_t* initial) : text(initial) {}
    explicit RV3XMLCData(RV3XMLText&& initial) : text(std::move(initial)) {}
    ~RV3XMLCData() override;

    RV3XMLElement* Clone() const override;
    RV3XMLElement* CloneMove() override;
    using RV3XMLElement::IsEqual;
    bool IsEqual(const RV3XMLCData& other) const override;
    bool IsEqual(const RV3XMLElement& other) const override;
    using RV3XMLElement::AsCData;
    RV3XMLCData* AsCData() override { return this; }

    // The text, escaped so that the text reader reads it back unchanged.
    void WriteText(std::streambuf& out) const override;
    // The text trimmed of tab, line feed, carriage return and space; writes
    // nothing at all (no indent, no line end) when nothing is left.
    void WriteIndented(std::ostream& out, const std::string& indent, bool ownLine) const override;
    void EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const override;

    // The node's own text, lent.
    RV3StringRef GetString() const override;
    // The number of words.
    uint32_t Count() const override;

    int16_t GetShort(uint32_t index) const override;
    int16_t GetShort() const override;
    int32_t GetInt(uint32_t index) const override;
    int32_t GetInt() const override;
    int64_t GetLong(uint32_t index) const override;
    int64_t GetLong() const override;
    float GetFloat(uint32_t index) const override;
    float GetFloat() const override;
    double GetDouble(uint32_t index) const override;
    double GetDouble() const override;
    bool GetBool(uint32_t index) const override;
    bool GetBool() const override;

    // The word at index (0 gives the empty word for blank text); raises
    // RV3Exception when the text has no word there.
    std::wstring GetWord(uint32_t index) const;

    // UTF-16 code units, kept beside the document's nodes.
    RV3XMLText text;
};
