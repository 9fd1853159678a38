/*
 * Brackets the virtual reads and writes with calls to the optional notify object. A write wrapper
 * notifies first, before the value is even compared with its default; a read wrapper notifies
 * last, once the value is in place. An exception from a read skips AfterRead. The plain operations
 * run underneath, so one wrapper call notifies at most once.
 */
#include "rv3/types/RV3BoundSerializerABC.h"

RV3BoundSerializerABC::~RV3BoundSerializerABC() = default;

void RV3BoundSerializerABC::BeforeWrite() const {
    if (m_notify) m_notify->BeforeWrite();
}

void RV3BoundSerializerABC::AfterRead() const {
    if (m_notify) m_notify->AfterRead();
}

void RV3BoundSerializerABC::ToStringNotify(std::wstring& out) {
    BeforeWrite();
    ToString(out);
}

void RV3BoundSerializerABC::FromStringNotify(const RV3StringRef& text) {
    FromString(text);
    AfterRead();
}

void RV3BoundSerializerABC::WriteXMLNotify(RV3XMLTree& tree) {
    BeforeWrite();
    WriteXML(tree);
}

// ReadXML reports no result, so AfterRead follows every normal return, even when an empty tree
// left the value as it was.
void RV3BoundSerializerABC::ReadXMLNotify(const RV3XMLTree& tree) {
    ReadXML(tree);
    AfterRead();
}

void RV3BoundSerializerABC::WriteAttributeNotify(const std::wstring& name, RV3XMLTree& tree) {
    BeforeWrite();
    WriteAttribute(name, tree);
}

bool RV3BoundSerializerABC::ReadAttributeNotify(const std::wstring& name, const RV3XMLTree& tree) {
    const bool read = ReadAttribute(name, tree);
    // A missing attribute still notifies when a default was assigned, because ReadAttribute then
    // answers true.
    if (read) AfterRead();
    return read;
}

void RV3BoundSerializerABC::WriteElementNotify(const std::wstring& name, RV3XMLTree& parent) {
    BeforeWrite();
    WriteElement(name, parent);
}

bool RV3BoundSerializerABC::ReadElementNotify(const std::wstring& name, const RV3XMLTree& parent) {
    const bool read = ReadElement(name, parent);
    if (read) AfterRead();
    return read;
}

bool RV3BoundSerializerABC::ReadElementsNotify(std::span<const RV3XMLTree* const> elements) {
    const bool read = ReadElements(elements);
    if (read) AfterRead();
    return read;
}

void RV3BoundSerializerABC::WriteParamNotify(std::wstring& line) {
    BeforeWrite();
    WriteParam(line);
}

// A default taken for a missing parameter notifies as well, since ReadParam then returns normally.
void RV3BoundSerializerABC::ReadParamNotify(RV3ParamList& params) {
    ReadParam(params);
    AfterRead();
}

void RV3BoundSerializerABC::WriteNamedParamNotify(const std::wstring& name, std::wstring& line) {
    BeforeWrite();
    WriteNamedParam(name, line);
}

bool RV3BoundSerializerABC::ReadNamedParamNotify(const std::wstring& name, RV3ParamList& params) {
    const bool read = ReadNamedParam(name, params);
    if (read) AfterRead();
    return read;
}
