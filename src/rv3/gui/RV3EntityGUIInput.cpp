#include "rv3/gui/RV3EntityGUIInput.h"
#include "rv3/gui/RV3EntityGUIInputType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3EntityGUIPageLayoutType.h"
#include "rv3/core/RV3Exception.h"

#define NOT_YET RV3_THROW(RV3Exception, std::string("not yet built"), "GUI\\RV3EntityGUIInput")

const wchar_t* const RV3EntityGUIInput::kInputNames[kInputCount] = {L"GUIInputLeft", L"GUIInputRight", L"GUIInputInsert", L"GUIInputDelete", L"GUIInputHome", L"GUIInputEnd", L"GUI"};
RV3EntityGUIInput::RV3EntityGUIInput(RV3EntityBaseType* type) : RV3EntityGUIElement(type) {}
RV3EntityGUIInput::~RV3EntityGUIInput() = default;
void RV3EntityGUIInput::Think(float) { NOT_YET; }
int RV3EntityGUIInput::Draw() { NOT_YET; }
bool RV3EntityGUIInput::Init() { NOT_YET; }
void RV3EntityGUIInput::SetSize(float w, float h) { RV3EntityGUIElement::SetSize(w, h); }
void RV3EntityGUIInput::SetPos(float x, float y) { RV3EntityGUIElement::SetPos(x, y); }
bool RV3EntityGUIInput::OnLeft() { NOT_YET; }
bool RV3EntityGUIInput::OnRight() { NOT_YET; }
bool RV3EntityGUIInput::OnInsert() { NOT_YET; }
bool RV3EntityGUIInput::OnDelete() { NOT_YET; }
bool RV3EntityGUIInput::OnHome() { NOT_YET; }
bool RV3EntityGUIInput::OnEnd() { NOT_YET; }
void RV3EntityGUIInput::OnClick() { NOT_YET; }
bool RV3EntityGUIInput::OnChar(wchar_t) { NOT_YET; }
void RV3EntityGUIInput::SetText(const std::wstring&) { NOT_YET; }
const std::wstring& RV3EntityGUIInput::GetText() const { NOT_YET; }
bool RV3EntityGUIInput::IsCaretShown() const { NOT_YET; }
RV3EntityGUIInputType* RV3EntityGUIInput::GetInputType() const { return dynamic_cast<RV3EntityGUIInputType*>(GetType()); }
RV3EntityGUIInputType::RV3EntityGUIInputType(RV3EntityHost* app, RV3ConfigNode* definition) : RV3EntityGUIElementType(app, definition) {}
RV3EntityGUIInputType::~RV3EntityGUIInputType() = default;
std::unique_ptr<RV3EntityBase> RV3EntityGUIInputType::CreateInstance() { return std::make_unique<RV3EntityGUIInput>(this); }
#undef NOT_YET
