/*
 * Works as a small state machine over repeated Execute calls: one opens the box, later ones wait,
 * and the first after the answer was taken hands it to the script and finishes. The answer is
 * taken in the window callbacks, not in Execute. The box pointer is set only while the box is
 * watched, so whichever callback comes first takes the answer and a second one would change
 * nothing.
 */
#include "rv3/script/RV3ScriptCommandDialog.h"

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptWindowLookup.h"

namespace {

constexpr uint32_t kCouldNotCreateEntry = 45;
constexpr uint32_t kGameNotRunningEntry = 48;
constexpr std::wstring_view kStringPrefix = L"string:";

std::wstring DialogEngineText(uint32_t index) {
    return LanguageEntryText(GetLanguage(kLanguageRV3).GetString(index));
}

// A text shorter than the prefix, even an empty one, compares unequal and does not raise, because
// position 0 is valid in every string.
bool NamesString(const std::wstring& text) { return text.compare(0, kStringPrefix.size(), kStringPrefix) == 0; }

// The entry a "string:" text names; raises when no table has it or its text is empty.
std::wstring StringEntryText(const std::wstring& text) {
    const std::wstring name = text.substr(kStringPrefix.size());
    std::wstring entry = GetLanguageText(ToUTF8(name));
    if (entry.empty())
        RV3_THROW(RV3Exception, L"Could not find string named '" + name + L"'.", "RV3ScriptManager");
    return entry;
}

}  // namespace

RV3ScriptCommandDialog::~RV3ScriptCommandDialog() {
    if (!box) return;
    RV3EntityGUIMessageBox* open = box;
    // No callback may reach this command once it is gone.
    open->RemoveDestroyCallback(this, &OnBoxDestroyed, 0, std::string());
    // Cleared before the box is removed, so that a closed event fired by the removal would find no
    // box and take no answer.
    box = nullptr;
    // A parent removes the box from its children; without a parent there is no one else to destroy
    // it, so it is deleted directly.
    if (RV3EntityGUIWindow* parent = open->GetParent())
        parent->RemoveChild(open);
    else
        delete open;
}

int RV3ScriptCommandDialog::Execute(float, float, RV3Script* script) {
    // Tested before the box pointer, which is null again once the answer is taken: the other order
    // would open a second box.
    if (answered) {
        script->SetCondition(answer.flags);
        return kDone;
    }
    if (box) {
        // Even when the closed event arrives during Close, this run still blocks; the next one
        // sees the answer and passes it on.
        if (box->GetResult() != 0) box->Close();
        return kBlocked;
    }
    OpenBox(*script);
    return kBlocked;
}

void RV3ScriptCommandDialog::OpenBox(RV3Script& script) {
    RV3ScriptHost& host = ScriptHostOf(script);
    if (!host.HasGame()) RV3_THROW(RV3ScriptException, DialogEngineText(kGameNotRunningEntry), "RV3ScriptManager");
    // The title first: its error is the one reported when both texts are bad.
    const std::wstring shownTitle = NamesString(title) ? StringEntryText(title) : title;
    // A literal message is the script's (or a saved game's) own text: it must not become markup, links included.
    const std::wstring shownMessage = NamesString(message) ? StringEntryText(message) : RV3GUIDialog::EscapeMarkup(message);

    RV3EntityGUIWindow* hostWindow = host.GetGameScene();
    if (!hostWindow) hostWindow = &ScriptRootWindow(script);
    box = hostWindow->ShowMessageBox(shownMessage, shownTitle, buttons);
    if (!box) RV3_THROW(RV3ScriptException, DialogEngineText(kCouldNotCreateEntry), "RV3ScriptManager");
    box->AddEventCallback(this, &OnBoxClosed, RV3EntityGUIWindow::kEventClosed, std::string());
    // TakeAnswer and the destructor remove this callback with the same arguments, so keep the
    // three calls alike.
    box->AddDestroyCallback(this, &OnBoxDestroyed, 0, std::string());
}

void RV3ScriptCommandDialog::TakeAnswer() {
    answered = true;
    answer.flags = box->GetResult();
    // After a close the box is destroyed later, when this command may already be gone, so its
    // destroy callback must not stay registered.
    box->RemoveDestroyCallback(this, &OnBoxDestroyed, 0, std::string());
    box = nullptr;
}

void RV3ScriptCommandDialog::OnBoxClosed(void* command, RV3EntityGUIWindow&, int32_t, const std::string&) {
    auto* self = static_cast<RV3ScriptCommandDialog*>(command);
    if (self->box) self->TakeAnswer();
}

void RV3ScriptCommandDialog::OnBoxDestroyed(void* command, RV3EntityGUIWindow&) {
    auto* self = static_cast<RV3ScriptCommandDialog*>(command);
    if (self->box) self->TakeAnswer();
}

bool RV3ScriptCommandDialog::MayRunFromSavedGame() const { return true; }
