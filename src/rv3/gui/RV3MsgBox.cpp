/*
 * Converts message box flags to and from text through one table, which fixes both the accepted
 * names and the order they are written in.
 */
#include "rv3/gui/RV3MsgBox.h"

#include "rv3/core/RV3Base.h"

// Matches the extern template declaration in the header, so the base's code is generated here
// once.
template class RV3BoundSerializerBase<MsgBox>;

namespace {

struct MsgBoxName {
    uint16_t       flag;
    const wchar_t* name;
};

// In the order names are written.
constexpr MsgBoxName kMsgBoxNames[] = {
    {MsgBox::kYes, L"Yes"},       {MsgBox::kNo, L"No"},       {MsgBox::kOK, L"OK"},     {MsgBox::kCancel, L"Cancel"},
    {MsgBox::kNext, L"Next"},     {MsgBox::kClose, L"Close"}, {MsgBox::kModal, L"Modal"},
};

uint16_t MsgBoxFlagNamed(const std::wstring& piece) {
    for (const MsgBoxName& entry : kMsgBoxNames)
        if (piece == entry.name) return entry.flag;
    RV3_THROW(RV3Exception,
              L"Attempted to load MsgBox variable, but found unrecognized value '" + piece + L"'.", "RV3MsgBox");
}

}  // namespace

void RV3BoundSerializer<MsgBox>::ToString(std::wstring& out) {
    out.clear();
    for (const MsgBoxName& entry : kMsgBoxNames) {
        if (!(m_value->flags & entry.flag)) continue;
        // The bar goes before each name but the first: flags 65 give "OK|Modal".
        if (!out.empty()) out += L'|';
        out += entry.name;
    }
}

void RV3BoundSerializer<MsgBox>::FromString(const RV3StringRef& text) {
    const std::wstring whole(text.Get());
    std::size_t start = 0;
    // The last piece sets bar to the length, so start passes it and the loop ends. "OK||No" gives
    // OK, an empty piece and No, adding 1 and 8, then stops at start 7.
    while (start <= whole.size()) {
        std::size_t bar = whole.find(L'|', start);
        if (bar == std::wstring::npos) bar = whole.size();
        if (bar > start) m_value->flags = static_cast<uint16_t>(m_value->flags | MsgBoxFlagNamed(whole.substr(start, bar - start)));
        start = bar + 1;
    }
}
