#pragma once
// Filling the elements of a message-log notice, a game string holding XML whose elements carry
// "id" values where the game puts a name or a jump target. Names go in as character data, never
// parsed, so a name holding markup shows as written.

#include <string>

#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

// The text as the content of the element of that id, if the notice has one.
inline void FillNoticeText(RV3XMLTree& notice, const wchar_t* id, const std::wstring& text) {
    if (RV3XMLTree* slot = notice.FindChildById(id, true)) slot->AddChild(new RV3XMLCData(text));
}

// The map point as the "gotopos" of the element of that id (a link that jumps the camera there).
inline void FillNoticePosition(RV3XMLTree& notice, const wchar_t* id, const RV3Vector& at) {
    if (RV3XMLTree* slot = notice.FindChildById(id, true))
        slot->SetAttribute(L"gotopos", new RV3XMLCData(FormatWString(L"%g, %g", static_cast<double>(at.x),
                                                                     static_cast<double>(at.y))));
}
