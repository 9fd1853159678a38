/*
 * Builds the attribute, element and parameter forms out of the few operations a leaf overrides.
 * Writes test the default first and then go through ToString or WriteXML; reads end in FromString
 * or ReadXML. Parameter reads also move a cursor over a shared token list, so they take marks to
 * consume what was used or to go back.
 */
#include "rv3/types/RV3BoundSerializerBase.h"

void RV3BoundSerializerGeneric::ToString(std::wstring&) { RV3SznThrowCouldNotSerialize(); }

void RV3BoundSerializerGeneric::FromString(const RV3StringRef&) { RV3SznThrowCouldNotSerialize(); }

void RV3BoundSerializerGeneric::WriteXML(RV3XMLTree& tree) {
    std::wstring text;
    ToString(text);
    tree.AddChild(new RV3XMLCData(std::move(text)));
}

// An element without leading data leaves the value untouched, so a default assigned earlier by
// ReadElement survives an empty element.
void RV3BoundSerializerGeneric::ReadXML(const RV3XMLTree& tree) {
    const RV3XMLDataAny* data = FirstData(tree);
    if (data) FromString(data->GetString());
}

void RV3BoundSerializerGeneric::WriteAttribute(const std::wstring& name, RV3XMLTree& tree) {
    if (IsAtDefault()) return;
    // The attribute is stored before the text is made, so a value
    // without a text form leaves an empty attribute behind.
    auto* node = new RV3XMLCData();
    tree.SetAttribute(name, node);
    std::wstring text;
    ToString(text);
    // Filled through the pointer kept from above, which relies on the tree holding this same node.
    node->text = text;
}

bool RV3BoundSerializerGeneric::ReadAttribute(const std::wstring& name, const RV3XMLTree& tree) {
    // The default goes in before the lookup, so it stays assigned if FromString throws.
    bool read = TakeDefault();
    const RV3XMLDataAny* data = tree.FindAttribute(name);
    if (!data) return read;
    FromString(data->GetString());
    return true;
}

void RV3BoundSerializerGeneric::WriteElement(const std::wstring& name, RV3XMLTree& parent) {
    if (IsAtDefault()) return;
    // Appended before it is filled and named after: a failing write
    // leaves an unnamed child in the parent.
    auto* child = new RV3XMLTree();
    parent.AddChild(child);
    WriteXML(*child);
    child->SetName(name);
}

bool RV3BoundSerializerGeneric::ReadElement(const std::wstring& name, const RV3XMLTree& parent) {
    bool read = TakeDefault();
    for (const RV3XMLElement* child : parent.GetChildren()) {
        const RV3XMLTree* element = child->AsTree();
        if (!element || element->GetName() != name) continue;
        RV3ElementTrail::Within(*element, [&] { ReadXML(*element); });
        // Repeated names are read in turn: with a leaf that assigns, children holding 3 and then 7
        // leave 7.
        read = true;
    }
    return read;
}

bool RV3BoundSerializerGeneric::ReadElements(std::span<const RV3XMLTree* const> elements) {
    bool read = TakeDefault();
    for (const RV3XMLTree* element : elements) {
        RV3ElementTrail::Within(*element, [&] { ReadXML(*element); });
        read = true;
    }
    return read;
}

void RV3BoundSerializerGeneric::WriteParam(std::wstring& line) {
    if (IsAtDefault()) return;
    std::wstring text;
    ToString(text);
    AppendParam(line, text);
}

void RV3BoundSerializerGeneric::ReadParam(RV3ParamList& params) {
    const RV3ParamList::Mark mark = params.GetMark();
    ReadWithRollback(params, [&] {
        if (params.AtEnd()) RV3SznThrowEndOfParams();
        FromString(RV3StringRef(params.CurrentText()));
        // The token is passed only after FromString succeeded, so text that fails to convert is
        // not consumed.
        params.SkipConsumed();
        params.ConsumeFrom(mark);
    });
}

void RV3BoundSerializerGeneric::WriteNamedParam(const std::wstring& name, std::wstring& line) {
    // Tested before the name is appended; WriteParam alone would skip the value and leave a bare
    // name on the line.
    if (IsAtDefault()) return;
    line += L' ';
    line += name;
    WriteParam(line);
}

bool RV3BoundSerializerGeneric::ReadNamedParam(const std::wstring& name, RV3ParamList& params) {
    const RV3ParamList::Mark mark = params.GetMark();
    if (FindName(name, params)) {
        const RV3ParamList::Mark nameMark = params.GetMark();
        params.SkipConsumed();
        // If the name is the last token, ReadParam falls back to the default and the name is still
        // consumed below.
        ReadParam(params);
        params.ConsumeFrom(nameMark);
        params.SeekFrom(mark.position);
        return true;
    }
    // The failed search left the cursor at the end of the list.
    params.Restore(mark);
    if (!TakeDefault()) RV3SznThrowEndOfParams();
    return true;
}

void RV3BoundSerializerGeneric::AppendParam(std::wstring& line, const std::wstring& text) {
    line += L' ';
    line += QuoteParam(text);
}

const RV3XMLDataAny* RV3BoundSerializerGeneric::FirstData(const RV3XMLTree& tree) {
    // Only the first child counts: data after a nested element is not found.
    if (tree.GetChildren().empty()) return nullptr;
    return tree.GetChildren().front()->AsDataAny();
}

bool RV3BoundSerializerGeneric::FindName(const std::wstring& name, RV3ParamList& params) {
    // Starting from the front lets named parameters stand in any order.
    params.Rewind();
    while (!params.AtEnd()) {
        if (params.CurrentText() == name) return true;
        params.SkipConsumed();
    }
    return false;
}
