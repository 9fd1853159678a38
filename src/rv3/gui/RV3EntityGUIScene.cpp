/*
 * Runs a window whose children come from its type. Init gives a parentless scene the screen's
 * proportions, then creates and places one element for each layout entry; later size changes place
 * the elements again from the same entries. A map from child pointer to entry links the two, so
 * EraseChild must drop a child from it, as it does the cached title. Think closes the scene on a
 * click of a default button, and Draw handles the screen before the elements. The screen resource
 * is held by counted reference, while the layout entries stay with the type.
 */
#include "rv3/gui/RV3EntityGUIScene.h"

#include <limits>
#include <utility>

#include "rv3/3d/RV3RenderHost.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIElementLayout.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

RV3EntityGUIScene::RV3EntityGUIScene(RV3EntityBaseType* type) : RV3EntityGUIWindow(type) {}

RV3EntityGUIScene::~RV3EntityGUIScene() {
    ReleaseScreenResource();
    m_elementLayoutOf.clear();
}

const RV3EntityGUISceneType* RV3EntityGUIScene::GetSceneType() const {
    return dynamic_cast<const RV3EntityGUISceneType*>(GetType());
}

void RV3EntityGUIScene::Think(float frameMs) {
    RV3ProfileScope section("RV3EntityGUIScene::Think", 372);
    RV3Profiler& profiler = RV3Profiler::Instance();
    if (profiler.IsRecording() && GetType()) profiler.TagFrame(GetType()->GetTypeName());
    if (const RV3EntityGUISceneType* type = GetSceneType()) {
        const std::string* names = type->GetDefaultButtonNames();
        for (int i = 0; i < 4; ++i) {
            // An empty name is an unused slot, and looking it up could hit an unnamed child. One
            // clicked button is enough, so the loop stops at the first; the window's Think below
            // still runs in the frame that closes the scene.
            if (names[i].empty() || !IsElementClicked(names[i])) continue;
            Close();
            break;
        }
    }
    RV3EntityGUIWindow::Think(frameMs);
}

int RV3EntityGUIScene::Draw() {
    DrawScreen();
    RV3GUIHost* host = GetHost();
    // Hiding the interface skips the elements and the cursor but not the screen. A scene without a
    // host still draws its elements.
    if (!host || !host->IsInterfaceHidden()) DrawGUI();
    return 1;
}

void RV3EntityGUIScene::DrawGUI() {
    RV3GUIHost* host = GetHost();
    RV3ShaderManager* shaders = host ? host->GetShaderManager() : nullptr;
    if (shaders) RV3RootWindow::SetIdentityMatrices(*shaders, true);
    for (const auto& child : GetChildren())
        if (child->IsVisible()) child->Draw();
    // A nested scene stops here: the cursor belongs to the outermost scene, which draws it after
    // all its children.
    if (GetParent() || !host) return;
    if (shaders) RV3RootWindow::SetIdentityMatrices(*shaders, false);
    host->DrawCursor();
}

bool RV3EntityGUIScene::Init() {
    if (!RV3EntityGUIWindow::Init()) return false;
    // The height is the unit and the width the aspect ratio: a 1920 by 1080 screen gives about
    // 1.78 by 1. The height test prevents a division by zero. This comes before CreateElements so
    // that the elements are placed in a scene that already has its size.
    if (!GetParent() && m_screenResource && m_screenResource->GetHeight() > 0)
        RV3EntityGUIWindow::SetSize(
            static_cast<float>(m_screenResource->GetWidth()) / static_cast<float>(m_screenResource->GetHeight()), 1.0f);
    // A scene that is initialised again keeps the children it has instead of getting a second set.
    if (GetChildren().empty()) CreateElements();
    m_titleElement = FindChild("Title", kRV3ClassUNKN, false);
    return true;
}

void RV3EntityGUIScene::CreateElements() {
    const RV3EntityGUISceneType* type = GetSceneType();
    RV3EntityHost* app = GetEntityHost();
    auto* entities = app ? dynamic_cast<RV3EntityManager*>(app->GetEntityManager()) : nullptr;
    if (!type || !entities) return;
    m_elementLayoutOf.reserve(m_elementLayoutOf.size() + type->GetElementLayouts().size());
    for (const auto& entry : type->GetElementLayouts()) {
        const RV3GUIElementLayout& layout = *entry;
        std::unique_ptr<RV3EntityBase> made = entities->CreateEntityFromRef(layout.entity, kRV3ClassWIND);
        auto* element = dynamic_cast<RV3EntityGUIWindow*>(made.get());
        // The smart pointer still owns the entity here, so the throw also destroys it. Ownership
        // is released only once the cast has succeeded, and the next statement hands it to
        // AddChild.
        if (!element)
            RV3_THROW(RV3Exception,
                      FormatString("Unable to load GUI element in scene. (%s, %s)", layout.entity.className.c_str(),
                                   layout.entity.typeName.c_str()),
                      "Gui\\RV3GUIScene");
        (void)made.release();
        if (!AddChild(std::unique_ptr<RV3EntityGUIWindow>(element), layout.name, layout.depth)) {
            RemoveChild(element);
            RV3_THROW(RV3Exception,
                      FormatString("GUI element failed to initialize during scene load. (%s, %s)",
                                   layout.entity.className.c_str(), layout.entity.typeName.c_str()),
                      "Gui\\RV3GUIScene");
        }
        // Keyed by the child's address and pointing at the type's own entry, not a copy, so the
        // type has to outlive this map's use.
        m_elementLayoutOf[element] = &layout;
        layout.Place(*element);
    }
}

void RV3EntityGUIScene::RecomputeLayout() {
    UpdateLayout();
    for (const auto& child : GetChildren()) {
        // Infinity differs from every finite value, so a later SetSize with the old numbers is not
        // dismissed as unchanged, as the early return in this class's SetSize would do. Each child
        // is placed before its own RecomputeLayout, so a nested scene lays out its children from
        // its new size.
        child->SetPos(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
        child->SetSize(std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity());
        const auto pair = m_elementLayoutOf.find(child.get());
        if (pair != m_elementLayoutOf.end()) pair->second->Place(*child);
        child->RecomputeLayout();
    }
}

RV3ScreenResource* RV3EntityGUIScene::GetScreenResource() { return m_screenResource; }

void RV3EntityGUIScene::SetScreenResource(RV3ScreenResource* screen) {
    ReleaseScreenResource();
    m_screenResource = screen;
    if (m_screenResource) m_screenResource->AddRef();
}

// Can be called repeatedly: the message box's destructor calls it and then the scene's does, and
// the null pointer left by the first call keeps the reference from being dropped twice.
bool RV3EntityGUIScene::ReleaseScreenResource() {
    if (m_screenResource) m_screenResource->DecRef();
    m_screenResource = nullptr;
    return true;
}

void RV3EntityGUIScene::SetSize(float width, float height) {
    // The comparison is exact, and only a real change places the elements again.
    if (width == GetWidth() && height == GetHeight()) return;
    RV3EntityGUIWindow::SetSize(width, height);
    LayoutElements();
}

bool RV3EntityGUIScene::ContainsPoint(const RV3Vector& local) const {
    const RV3EntityGUISceneType* type = GetSceneType();
    // A scene whose type is not a scene type counts as tangible; an intangible one contains no
    // point, even inside its rectangle.
    const bool tangible = type ? type->IsTangible() : true;
    return tangible && RV3EntityGUIWindow::ContainsPoint(local);
}

bool RV3EntityGUIScene::IsAnimationDone() const {
    // While a child remains the answer is false, whatever state the child's own animation is in.
    return GetChildren().empty() && RV3EntityGUIWindow::IsAnimationDone();
}

void RV3EntityGUIScene::SetFocused(bool focused) {
    RV3EntityGUIWindow* frame = FindChild("BackgroundFrame", kRV3ClassUNKN, false);
    RV3EntityGUIWindow* disabledFrame = FindChild("BackgroundFrameDisabled", kRV3ClassUNKN, false);
    RV3EntityGUIWindow* shown = focused ? frame : disabledFrame;
    RV3EntityGUIWindow* hidden = focused ? disabledFrame : frame;
    // The frames are swapped only if the wanted one exists. A scene with just "BackgroundFrame"
    // therefore keeps it visible after losing the focus instead of ending up with no background.
    if (shown) {
        shown->SetVisible(true);
        if (hidden) hidden->SetVisible(false);
    }
    // A scene that lost the focus before its parent raised it stays where it
    // is: raised a frame later, it would cover the window that took the focus.
    if (focused)
        BringToFront();
    else
        CancelBringToFront();
}

bool RV3EntityGUIScene::LayoutElement(const std::string& name) {
    const RV3EntityGUISceneType* type = GetSceneType();
    if (!type) return true;
    // The search goes on after a match, so if several entries share the name, each is applied to
    // the child FindChild returns and the last one wins. The answer is true even when nothing
    // matched.
    for (const auto& entry : type->GetElementLayouts()) {
        if (entry->name != name) continue;
        if (RV3EntityGUIWindow* child = FindChild(name, kRV3ClassUNKN, false)) entry->Place(*child);
    }
    return true;
}

bool RV3EntityGUIScene::LayoutElements() {
    // Each element from its own entry: looking entries up by name would
    // pile every unnamed element onto the first unnamed child.
    for (const auto& child : GetChildren()) {
        const auto pair = m_elementLayoutOf.find(child.get());
        // Children that CreateElements did not make have no entry and stay where they are.
        if (pair != m_elementLayoutOf.end()) pair->second->Place(*child);
    }
    return true;
}

void RV3EntityGUIScene::OnOptionButtonPressed(RV3EntityGUIButton* button) {
    std::string group;
    // A button without an option group affects no other. Otherwise each sibling of the same group
    // is released, while the pressed button's own state is left alone.
    if (!button || !button->GetStringProperty(kPropertyOptionGroup, group)) return;
    for (const auto& child : GetChildren()) {
        if (child.get() == button) continue;
        std::string other;
        if (child->GetStringProperty(kPropertyOptionGroup, other) && other == group)
            child->SetBoolProperty(kPropertyPressed, false);
    }
}

bool RV3EntityGUIScene::IsElementClicked(const std::string& name) { return ReadChildFlag(name, RV3ExpressionManager::Clicked); }

bool RV3EntityGUIScene::IsElementLit(const std::string& name) { return ReadChildFlag(name, RV3ExpressionManager::Lit); }

bool RV3EntityGUIScene::ReadChildFlag(const std::string& name, int32_t scope) {
    RV3EntityGUIWindow* child = FindChild(name, kRV3ClassUNKN, false);
    if (!child) return false;
    // The flag is read through the child's expression variables, with the scope selecting it and
    // the name left empty. A missing child, a variable that does not resolve and a false value all
    // give false.
    const RV3ExpressionVar variable(scope, std::string());
    bool value = false;
    return child->ResolveVariable(&variable, &value, RV3ValueBool, false) && value;
}

RV3EntityGUIScene::Position RV3EntityGUIScene::EraseChild(Position position) {
    if (position != GetChildren().end()) {
        // Both lookups need the child's address, so they come before the base class erases it. An
        // entry left behind would dangle, and a new child allocated at the same address would take
        // over the old one's layout.
        if (m_titleElement == position->get()) m_titleElement = nullptr;
        m_elementLayoutOf.erase(position->get());
    }
    return RV3EntityGUIWindow::EraseChild(position);
}
