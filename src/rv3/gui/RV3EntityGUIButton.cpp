/*
 * Runs a clickable widget whose look is one small number: bit 1 pressed, bit 2 lit, or the value 4
 * alone for disabled. Init gives the host handlers that lead to OnPress and Click and take input
 * only while the lit bit is set, which Think refreshes from the cursor. Click settles the latch,
 * the option group and the script in OnClick, then calls the owner. Think turns the state into a
 * brightness and Draw turns it into a mesh. The latch is kept apart from the state: "Pressed"
 * reads the latch.
 */
#include "rv3/gui/RV3EntityGUIButton.h"

#include "rv3/3d/mesh/RV3EntityMesh.h"
#include "rv3/3d/mesh/RV3EntityMeshType.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButtonType.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// The state mesh of the reference, or null for an empty one.
std::unique_ptr<RV3EntityMesh> MakeStateMesh(RV3EntityHost* app, const RV3EntityTypeKey& reference) {
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    if (!entities) return nullptr;
    std::unique_ptr<RV3EntityBase> made = entities->CreateEntityFromRef(reference, kRV3ClassMESH);
    auto* mesh = dynamic_cast<RV3EntityMesh*>(made.get());
    // The base pointer gives up ownership only after the cast has succeeded, so an entity of
    // another class is still destroyed on this return.
    if (!mesh) return nullptr;
    (void)made.release();
    return std::unique_ptr<RV3EntityMesh>(mesh);
}

// Which meshes stand in for a state without its own, best first.
constexpr int kMeshFallbacks[5][3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}};

}  // namespace

RV3EntityGUIButton::RV3EntityGUIButton(RV3EntityBaseType* type) : RV3EntityGUIElement(type) {
    const RV3EntityGUIButtonType* buttonType = GetButtonType();
    // With a type of another class the mesh slots stay null, and Draw then draws nothing.
    if (!buttonType) return;
    for (int state = 0; state < RV3EntityGUIButtonType::kStateCount; ++state)
        m_stateMeshes[state] = MakeStateMesh(buttonType->GetApp(), buttonType->GetStateMeshEntity(state));
}

RV3EntityGUIButton::~RV3EntityGUIButton() {
    for (auto& mesh : m_stateMeshes) mesh.reset();
    // The handlers from Init capture this, so the registration must not outlive the button.
    m_guiBinding.reset();
    m_clickCallback = nullptr;
}

RV3EntityGUIButtonType* RV3EntityGUIButton::GetButtonType() const {
    return dynamic_cast<RV3EntityGUIButtonType*>(GetType());
}

bool RV3EntityGUIButton::Init() {
    if (RV3GUIHost* host = GetHost()) {
        RV3GUIBindingHandlers handlers;
        handlers.owner = this;
        handlers.cursorDriven = true;
        // The handlers call virtual methods, so overrides of OnPress, Click and IsLit in a derived
        // button take effect.
        handlers.press = [this] { return OnPress(); };
        handlers.release = [this] { Click(); };
        handlers.accepts = [this](int32_t) { return IsLit(); };
        host->RegisterBinding(m_guiBinding, L"GUI", handlers);
    }
    return RV3EntityGUIElement::Init();
}

bool RV3EntityGUIButton::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value) return false;
    switch (var->GetScopeId()) {
    case RV3ExpressionManager::Lit: {
        const bool lit = IsLit();
        // A write is refused before any conversion and leaves the caller's value untouched; the
        // other read-only names do the same.
        return !write && ParseTypedXMLValue(value, kind, &lit, RV3ValueBool);
    }
    case RV3ExpressionManager::Clicked:
        return !write && ParseTypedXMLValue(value, kind, &m_clicked, RV3ValueBool);
    case RV3ExpressionManager::Pressed: {
        if (!write) return ParseTypedXMLValue(value, kind, &m_latched, RV3ValueBool);
        bool pressed = false;
        if (!ParseTypedXMLValue(&pressed, RV3ValueBool, value, kind)) return false;
        // Writing false, or true to a latched button, succeeds without effect; SetBoolProperty, by
        // contrast, can also release the latch.
        if (pressed && !m_latched) SetPressed(true);
        return true;
    }
    case RV3ExpressionManager::OptionGroup: {
        const RV3EntityGUIButtonType* type = GetButtonType();
        const std::string group = type ? type->GetOptionGroup() : std::string();
        return !write && ParseTypedXMLValue(value, kind, &group, RV3ValueString);
    }
    default:
        return RV3EntityGUIElement::ResolveVariable(var, value, kind, write);
    }
}

int RV3EntityGUIButton::SetBoolProperty(int32_t id, bool value) {
    if (id != kPropertyPressed) return RV3EntityGUIElement::SetBoolProperty(id, value);
    SetPressed(value);
    return 0;
}

int RV3EntityGUIButton::GetBoolProperty(int32_t id, bool& out) {
    if (id != kPropertyClicked) return RV3EntityGUIElement::GetBoolProperty(id, out);
    out = m_clicked;
    return 1;
}

int RV3EntityGUIButton::GetStringProperty(int32_t id, std::string& out) {
    if (id != kPropertyOptionGroup) return RV3EntityGUIElement::GetStringProperty(id, out);
    const RV3EntityGUIButtonType* type = GetButtonType();
    out = type ? type->GetOptionGroup() : std::string();
    return 1;
}

void RV3EntityGUIButton::Think(float frameMs) {
    RV3EntityGUIButtonType* type = GetButtonType();
    RV3Shader* shader = type ? type->GetDrawShader() : nullptr;
    for (const auto& mesh : m_stateMeshes) {
        RV3EntityMeshType* meshType = mesh ? mesh->GetMeshType() : nullptr;
        // Resources are readied for every state's mesh, not just the current one, so a change of
        // state finds its mesh prepared. A mesh without a type raises as well.
        if (mesh && (!meshType || meshType->CacheResources(false, shader) != 1))
            RV3_THROW(RV3Exception, std::string("Could not create button mesh."), "Gui\\RV3EntityGUIButton");
    }

    if (IsDisabled() || !IsVisible())
        m_state = kDisabled;
    else if (IsPointerOver())
        m_state |= kLit;
    else
        m_state &= ~kLit;

    if (m_state == kDisabled) {
        SetDisabled(true);
        const float dim = type ? type->GetBrightness(kDisabled) : 0.5f;
        SetColour(dim, dim, dim);
    } else if (type) {
        // The state is 0 to 3 here, as 4 was handled above. With the default brightness, a lit
        // button (2) gets 1.3 and a pressed and lit one (3) gets 0.75.
        const float brightness = type->GetBrightness(static_cast<int>(m_state));
        SetColour(brightness, brightness, brightness);
    }
    m_clicked = false;
    if (RV3EntityMesh* mesh = GetStateMesh()) mesh->Think(frameMs);
    RV3EntityGUIElement::Think(frameMs);
}

bool RV3EntityGUIButton::IsPointerOver() {
    RV3GUIHost* host = GetHost();
    if (!host) return false;
    const RV3Vector cursor = host->GetCursorClipPosition();
    // Lying inside the bounds is not enough: HitTest must answer this very button, so a point that
    // belongs to another window does not light it.
    return ContainsScreenPoint(cursor) && HitTest(cursor) == this && !IsBlockedByModal();
}

int RV3EntityGUIButton::Draw() {
    RV3EntityMesh* mesh = GetStateMesh();
    if (IsVisible() && mesh) DrawMesh(*mesh);
    return 1;
}

void RV3EntityGUIButton::SetDisabled(bool disabled) {
    RV3EntityGUIElement::SetDisabled(disabled);
    if (disabled)
        m_state = kDisabled;
    else
        m_state &= ~kDisabled;
}

bool RV3EntityGUIButton::OnPress() {
    SetFocus();
    m_state |= kPressed;
    return true;
}

void RV3EntityGUIButton::OnClick() {
    const RV3EntityGUIButtonType* type = GetButtonType();
    const bool grouped = type && !type->GetOptionGroup().empty();
    if (type && type->IsSticky()) {
        // A pressed option button stays pressed; a lone sticky button toggles.
        m_latched = grouped ? true : !m_latched;
    }
    // A click does not latch a grouped button that is not sticky, so the group hears of it only if
    // SetPressed had latched it before.
    if (grouped && m_latched) NotifyOptionGroup();
    m_clicked = true;
    // For a lone sticky button, the first click latches it and the pressed bit stays; the second
    // unlatches it and the bit goes. An unlatched button springs back on every click.
    if (!m_latched) m_state &= ~kPressed;
    if (type && !type->GetClickScript().empty())
        if (RV3GUIHost* host = GetHost()) host->CreateScript(type->GetClickScript(), L"Unnamed script");
}

bool RV3EntityGUIButton::IsLit() const { return (m_state & kLit) != 0; }

void RV3EntityGUIButton::Click() {
    OnClick();
    // Called last, so the owner sees the latch and the clicked flag as this click left them.
    if (m_clickCallback) m_clickCallback(*this);
}

RV3EntityMesh* RV3EntityGUIButton::GetStateMesh() const {
    // The state indexes the fallback table, so this check keeps the lookup in bounds. Values 5 to
    // 7 would mean that 4 was joined with another bit.
    if (m_state >= RV3EntityGUIButtonType::kStateCount)
        RV3_THROW(RV3Exception,
                  FormatWString(L"Button '%s' state (%d) exceeds max number of states (%d)", ToWide(GetName()).c_str(),
                                static_cast<int>(m_state), RV3EntityGUIButtonType::kStateCount),
                  "Gui\\RV3EntityGUIButton");
    // The first mesh found wins. State 3 tries 3, then 1, then 0, so it prefers the pressed look
    // to the normal one.
    for (const int candidate : kMeshFallbacks[m_state])
        if (m_stateMeshes[candidate]) return m_stateMeshes[candidate].get();
    return nullptr;
}

float RV3EntityGUIButton::GetMeshAspect() const {
    RV3EntityMesh* mesh = GetStateMesh();
    return mesh ? mesh->GetAspectRatio() : 0.0f;
}

// Sets the latch without a click: no script, no callback, no clicked flag. Releasing does not
// notify the group, so un-pressing the other buttons this way starts no further round.
void RV3EntityGUIButton::SetPressed(bool pressed) {
    m_latched = pressed;
    const RV3EntityGUIButtonType* type = GetButtonType();
    if (pressed && type && !type->GetOptionGroup().empty()) NotifyOptionGroup();
}

void RV3EntityGUIButton::NotifyOptionGroup() {
    // Only the direct parent is asked; under a parent that is not a scene the group has no effect.
    if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(GetParent())) scene->OnOptionButtonPressed(this);
}
