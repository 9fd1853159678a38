// The window operations that open message and input boxes.

#include <algorithm>
#include <vector>

#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/gui/RV3EntityGUIInputBox.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

// Takes out the children added since before was noted, so a box that failed while being made leaves nothing.
void RemoveChildrenAddedSince(RV3EntityGUIWindow& window, const std::vector<const RV3EntityGUIWindow*>& before) {
    auto& children = window.GetChildren();
    for (auto position = children.begin(); position != children.end();) {
        if (std::find(before.begin(), before.end(), position->get()) == before.end())
            position = window.RemoveChild(position);
        else
            ++position;
    }
}

template <class Box>
Box* OpenBox(RV3EntityGUIWindow& window, const RV3EntityTypeKey& reference, const std::wstring& message,
             const std::wstring& title, MsgBox flags, bool focus) {
    std::vector<const RV3EntityGUIWindow*> before;
    for (const auto& child : window.GetChildren()) before.push_back(child.get());
    try {
        auto* box = dynamic_cast<Box*>(window.OpenScene(reference));
        if (!box) return nullptr;
        box->SetMessage(message);
        box->SetTitle(title);
        box->SetFlags(flags);
        if (!box->Init()) {
            window.RemoveChild(box);
            return nullptr;
        }
        if (focus) box->SetFocus();
        return box;
    } catch (...) {
        RemoveChildrenAddedSince(window, before);
        throw;
    }
}

}  // namespace

RV3EntityGUIMessageBox* RV3EntityGUIWindow::ShowMessageBox(const std::wstring& message, const std::wstring& title,
                                                           MsgBox flags) {
    return OpenBox<RV3EntityGUIMessageBox>(*this, {"guimessagebox", "messagebox"}, message, title, flags, true);
}

RV3EntityGUIInputBox* RV3EntityGUIWindow::ShowInputBox(const std::wstring& message, const std::wstring& title,
                                                       MsgBox flags) {
    // The input box's Init has given the focus to its input already.
    return OpenBox<RV3EntityGUIInputBox>(*this, {"guiinputbox", "inputbox"}, message, title, flags, false);
}
