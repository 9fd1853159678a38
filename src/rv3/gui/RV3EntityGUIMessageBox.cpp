#include "rv3/gui/RV3EntityGUIMessageBox.h"

#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

constexpr uint32_t kButtonLinksEntry = 41;

// The links of the Buttons page, in the order they are hidden, with the answer each gives.
struct ButtonLink {
    const wchar_t* id;
    uint16_t       result;
};
constexpr ButtonLink kButtonLinks[] = {
    {L"yes", MsgBox::kYes}, {L"no", MsgBox::kNo}, {L"ok", MsgBox::kOK}, {L"cancel", MsgBox::kCancel}, {L"next", MsgBox::kNext},
};

// The answers that count towards a default button: an odd number of them asks for one.
constexpr uint16_t kCountedAnswers =
    MsgBox::kOK | MsgBox::kCancel | MsgBox::kYes | MsgBox::kNo | MsgBox::kNext | MsgBox::kClose;

int CountBits(uint16_t value) {
    int count = 0;
    for (; value; value &= static_cast<uint16_t>(value - 1)) ++count;
    return count;
}

std::string BoxTypeName(const RV3EntityBaseType* type) { return type ? type->GetKey().typeName : std::string(); }

}  // namespace

RV3EntityGUIMessageBox::RV3EntityGUIMessageBox(RV3EntityBaseType* type) : RV3GUIDialog(type) {}

RV3EntityGUIMessageBox::~RV3EntityGUIMessageBox() {
    // Watchers (the dialog command) read the result: they must run while it exists.
    RunDestroyCallbacks();
    ReleaseScreenResource();
    resultCallbacks.clear();
    defaultButtonCallback.reset();
    cancelButtonCallback.reset();
}

void RV3EntityGUIMessageBox::Think(float frameMs) {
    if (closeButton && closeButton->IsClicked()) result = MsgBox::kClose;
    if ((flags.flags & MsgBox::kAutoClose) && result != 0) Close();
    RV3GUIDialog::Think(frameMs);
}

bool RV3EntityGUIMessageBox::Init() {
    if (!RV3GUIDialog::Init()) return false;

    RV3EntityGUIPageLayout& messagePage = RequirePage("Message");
    messagePage.SetText(message, true);
    const RV3Vector pageSize = FitMessagePage(messagePage);

    ShowButtonLinks(RequirePage("Buttons"));

    closeButton = dynamic_cast<RV3EntityGUIButton*>(FindChild("CloseButton", kRV3ClassGBTN, false));
    if (closeButton) {
        closeButton->SetVisible((flags.flags & MsgBox::kClose) != 0);
        closeButton->SetClickCallback([this](const RV3EntityGUIButton&) { OnCloseButton(); });
    }

    SetTitle(GetTitleText());
    SetModal((flags.flags & MsgBox::kModal) != 0);
    PlaceFromType();
    messagePage.SetSize(pageSize.x, pageSize.y);

    if (CountBits(flags.flags & kCountedAnswers) % 2 == 1) SetDefaultButton(flags.flags & MsgBox::kOK);
    // The key that backs out of a box answers as its Cancel link or its close button would: a box
    // asking for a name must not hold the player until a link is clicked.
    if ((flags.flags & (MsgBox::kCancel | MsgBox::kClose)) != 0) {
        if (RV3GUIHost* host = GetHost()) {
            RV3GUIBindingHandlers handlers;
            handlers.owner = this;
            handlers.release = [this] { OnCancelButton(); };
            host->RegisterBinding(cancelButtonCallback, L"CancelButton", handlers);
        }
    }
    return true;
}

RV3EntityGUIPageLayout& RV3EntityGUIMessageBox::RequirePage(const char* name) {
    auto* page = dynamic_cast<RV3EntityGUIPageLayout*>(FindChild(name, kRV3ClassGPLO, true));
    if (!page)
        RV3_THROW(RV3Exception,
                  L"The message box type '" + ToWide(BoxTypeName(GetType())) + L"' has no page layout named '" +
                      ToWide(name) + L"'.",
                  "RV3EntityGUIMessageBox");
    return *page;
}

void RV3EntityGUIMessageBox::ShowButtonLinks(RV3EntityGUIPageLayout& buttons) {
    RV3XMLTree links;
    links.LoadTextFromMemory(ToUTF8(LanguageEntryText(GetLanguage(kLanguageRV3).GetString(kButtonLinksEntry))));
    for (const ButtonLink& link : kButtonLinks) {
        if (flags.flags & link.result) continue;
        if (RV3XMLTree* element = links.FindChildById(link.id, true))
            element->SetAttribute(L"visible", new RV3XMLCData(L"false"));
    }
    buttons.SetXML(links, true);
    buttons.anchorCallback = [this](const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) { OnAnchor(anchor); };
}

RV3Vector RV3EntityGUIMessageBox::FitMessagePage(RV3EntityGUIPageLayout& messagePage) {
    messagePage.UpdateLayout();
    const float width = messagePage.GetWidth();
    // The measured content is in pixels; the page's size is in interface units.
    float height = messagePage.GetScreenScale(messagePage.contentSize.width, messagePage.contentSize.height).y;
    if (flags.flags & MsgBox::kHalfPage) {
        const RV3EntityGUIWindow* parent = GetParent();
        const float half = parent ? parent->GetHeight() * 0.5f : height;
        if (half < height) height = half;
    }
    messagePage.SetSize(width, height);
    return RV3Vector(width, height);
}

void RV3EntityGUIMessageBox::RecomputeLayout() {
    // The page cannot give its text back as it was set, and the dialog's SetMessageText hands a
    // bare text to the page, which reads it as a whole document: the box sets its own copy as text.
    RV3EntityGUIPageLayout& messagePage = RequirePage("Message");
    messagePage.SetText(std::wstring(), true);
    PlaceFromType();
    RV3GUIDialog::RecomputeLayout();
    messagePage.SetText(message, true);
    const RV3Vector pageSize = FitMessagePage(messagePage);
    PlaceFromType();
    messagePage.SetSize(pageSize.x, pageSize.y);
}

void RV3EntityGUIMessageBox::SetButtonCallback(uint16_t value, ResultCallback callback) {
    resultCallbacks[value] = std::move(callback);
}

void RV3EntityGUIMessageBox::SetDefaultButton(uint16_t value) {
    defaultResult = value;
    RV3GUIHost* host = GetHost();
    if (!host) return;
    RV3GUIBindingHandlers handlers;
    handlers.owner = this;
    handlers.release = [this] { OnDefaultButton(); };
    host->RegisterBinding(defaultButtonCallback, L"DefaultButton", handlers);
    // A host without input keeps no registration; the box still knows it has a default.
    if (!defaultButtonCallback) defaultButtonCallback = std::make_unique<RV3GUIBindingRegistration>();
}

void RV3EntityGUIMessageBox::OnAnchor(const RV3EntityGUIPageLayout::AnchorCallbackStruct& anchor) {
    const RV3XMLDataAny* id = anchor.anchor ? anchor.anchor->FindAttribute(L"id") : nullptr;
    if (!id) return;
    const RV3StringRef text = id->GetString();
    for (const ButtonLink& link : kButtonLinks) {
        if (text.Get() == link.id) {
            GiveResult(link.result);
            return;
        }
    }
}

void RV3EntityGUIMessageBox::OnCloseButton() {
    const auto callback = resultCallbacks.find(MsgBox::kClose);
    if (callback != resultCallbacks.end() && callback->second) callback->second();
}

void RV3EntityGUIMessageBox::OnDefaultButton() { GiveResult(defaultResult); }

void RV3EntityGUIMessageBox::OnCancelButton() {
    if (flags.flags & MsgBox::kCancel) {
        GiveResult(MsgBox::kCancel);
        return;
    }
    result = MsgBox::kClose;
    OnCloseButton();
}

void RV3EntityGUIMessageBox::GiveResult(uint16_t value) {
    result = value;
    const auto callback = resultCallbacks.find(value);
    if (callback != resultCallbacks.end() && callback->second) callback->second();
}
