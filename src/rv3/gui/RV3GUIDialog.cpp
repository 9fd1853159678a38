/*
 * Ties a dialog scene to the pointer binding and fills its title and message children. Init
 * registers handlers that capture this and call back into OnGUIRelease and AcceptsGUIInput, so the
 * registration in m_guiBinding must not outlive the dialog. A new message ends in PlaceFromType,
 * because the type's expressions may depend on the text just written, while a new title leaves
 * size and position alone.
 */
#include "rv3/gui/RV3GUIDialog.h"

#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

float EvaluateForDialog(const std::unique_ptr<RV3ExpressionNode>& expression, RV3GUIDialog& dialog) {
    return expression ? expression->Evaluate(&dialog, nullptr) : 0.0f;
}

}  // namespace

std::wstring RV3GUIDialog::EscapeMarkup(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    // Reads only the input, so the ampersand of an entity just written is not escaped a second
    // time.
    for (const wchar_t c : text) {
        switch (c) {
        case L'&': escaped += L"&amp;"; break;
        case L'<': escaped += L"&lt;"; break;
        case L'>': escaped += L"&gt;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

RV3GUIDialog::RV3GUIDialog(RV3EntityBaseType* type) : RV3EntityGUIScene(type) {}

// Dropped explicitly while the scene base that the handlers reach through this is still alive.
RV3GUIDialog::~RV3GUIDialog() { m_guiBinding.reset(); }

bool RV3GUIDialog::Init() {
    // Without a host no binding is made, but the scene is still initialised and its result alone
    // is returned.
    if (RV3GUIHost* host = GetHost()) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = this;
        handlers.cursorDriven = true;
        handlers.release = [this] { OnGUIRelease(); };
        handlers.accepts = [this](int32_t phase) { return AcceptsGUIInput(phase); };
        host->RegisterBinding(m_guiBinding, L"GUI", handlers);
    }
    return RV3EntityGUIScene::Init();
}

void RV3GUIDialog::OnGUIRelease() { SetFocus(); }

void RV3GUIDialog::SetTitle(const std::wstring& text) {
    // The raw text is handed over even when there is no title child; only the copy written to the
    // child is escaped.
    SetTitleText(text);
    RV3EntityGUIWindow* title = GetTitleElement();
    if (!title) return;
    // Titles are plain text: markup in a title (a script's, a save's name) must not become live.
    std::wstring markup = L"<text>" + EscapeMarkup(text) + L"</text>";
    const RV3ExpressionVar variable(RV3ExpressionManager::Text, std::string());
    title->ResolveVariable(&variable, &markup, RV3ValueWideString, true);
}

void RV3GUIDialog::SetMessageText(const std::wstring& text) {
    std::wstring message = text;
    ResolveExpression("self.controls.Message.text", &message, RV3ValueWideString, true);
    PlaceFromType();
}

void RV3GUIDialog::PlaceFromType() {
    const RV3EntityGUIWindowType* type = GetWindowType();
    if (!type) return;
    const RV3ExpressionPair& size = type->GetSizeExpressions();
    const RV3ExpressionPair& pos = type->GetPosExpressions();
    const float height = EvaluateForDialog(size.second, *this);
    const float width = EvaluateForDialog(size.first, *this);
    // The size is applied before the position is evaluated, so a position expression that reads
    // the dialog's own size gets the new one. A centring expression in a parent of height 1 would
    // give y = 0.3 for a new height of 0.4.
    SetSize(width, height);
    const float y = EvaluateForDialog(pos.second, *this);
    const float x = EvaluateForDialog(pos.first, *this);
    SetPos(x, y);
}
