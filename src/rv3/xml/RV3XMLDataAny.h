#pragma once
// The leaves of an XML tree: character data, typed values and typed lists.
// Every data node answers the same questions (its text, its number of items,
// each item as short, int, 64-bit int, float, double or bool), so callers
// read values without caring which kind of node a reader produced.
//
// Each indexed getter defaults to the plain getter for index 0 and refuses
// any other index; each plain getter defaults to the indexed getter with
// index 0. A concrete class overrides one of each pair.

#include <cstdint>

#include "rv3/xml/RV3StringRef.h"
#include "rv3/xml/RV3XMLElement.h"

class FIBitWriter;
class FIValueContext;

class RV3XMLDataAny : public RV3XMLElement {
public:
    using RV3XMLElement::AsDataAny;
    RV3XMLDataAny* AsDataAny() override { return this; }

    // The node's text: lent by character data, made for the call otherwise.
    virtual RV3StringRef GetString() const = 0;
    // The text that reads back as the same values: typed floating-point
    // values in their shortest exact form, anything else as GetString.
    virtual RV3StringRef GetExactString() const;
    // Number of items (words for character data).
    virtual uint32_t Count() const;

    virtual int16_t GetShort(uint32_t index) const;
    virtual int16_t GetShort() const;
    virtual int32_t GetInt(uint32_t index) const;
    virtual int32_t GetInt() const;
    virtual int64_t GetLong(uint32_t index) const;
    virtual int64_t GetLong() const;
    virtual float GetFloat(uint32_t index) const;
    virtual float GetFloat() const;
    virtual double GetDouble(uint32_t index) const;
    virtual double GetDouble() const;
    virtual bool GetBool(uint32_t index) const;
    virtual bool GetBool() const;

    // Writes GetString's text as UTF-8.
    void WriteText(std::streambuf& out) const override;

    // Writes the node as a Fast Infoset value (a table index when context
    // has seen an equal value), starting on the first or third bit of an octet.
    virtual void EncodeFastInfoset(FIBitWriter& out, FIValueContext& context) const = 0;
};
