/*
 * Keeps a tree of windows in which the parent owns its children, and passes thinking, drawing,
 * layout and hit tests down it. The child list's order is the stacking order: Draw walks it
 * forwards and HitTest backwards, so the last child is on top. Changes of place or size only mark
 * the window and everything below it dirty, and UpdateTransform builds the matrix later. Closing
 * is put off too: Close sets a flag, and the parent's ThinkChildren destroys the window after its
 * Think.
 */
#include "rv3/gui/RV3EntityGUIWindow.h"

#include <algorithm>
#include <utility>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Profiler.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/entities/RV3EntityManagerServices.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIMessageBox.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ScreenResource.h"

// A type that is no window type leaves m_windowType null, and the name and both flags keep their
// defaults.
RV3EntityGUIWindow::RV3EntityGUIWindow(RV3EntityBaseType* type)
    : RV3EntityBase(type), RV3GUIWindowHierarchy(this), m_windowType(dynamic_cast<RV3EntityGUIWindowType*>(type)) {
    gfx9::D3DXMatrixIdentity(&m_transform);
    if (!m_windowType) return;
    m_name = m_windowType->GetName();
    m_disabled = m_windowType->IsDisabled();
    m_bottommost = m_windowType->IsBottommost();
}

RV3EntityGUIWindow::~RV3EntityGUIWindow() {
    // The callbacks come first, while the children, handlers and focus are still in place for them
    // to look at.
    RunDestroyCallbacks();
    // A count of one or less means that no other window of this type is left to need its
    // resources.
    if (m_type && m_type->GetInstanceCount() <= 1) m_type->FlushResources();
    m_eventHandlers.clear();
    RemoveAllChildren();
    RemoveFromFocus();
}

// The clock moves before the keyframes and the fade are applied, and the children think after
// both, so they see this window's state for the present frame.
void RV3EntityGUIWindow::Think(float frameMs) {
    RV3ProfileScope section("RV3EntityGUIWindow::Think", __LINE__);
    AdvanceClock(frameMs);
    ApplyKeyframes();
    StepFade(frameMs);
    ThinkChildren(frameMs);
    AutoDestruct();
}

// Closed children are destroyed during the walk, but raised ones are moved after it: a child put
// at the end of the list while walking would be reached and think a second time in the same frame.
void RV3EntityGUIWindow::ThinkChildren(float frameMs) {
    ChildList& children = GetChildren();
    std::vector<RV3EntityGUIWindow*> raised;
    for (Position entry = children.begin(); entry != children.end();) {
        RV3EntityGUIWindow& child = **entry;
        child.Think(frameMs);
        if (child.IsClosing()) {
            // Fired before the child is detached, so that handlers get a window that is whole and
            // still has its parent.
            child.FireEvent(kEventClosed, std::string());
            entry = DetachAndErase(entry);
            continue;
        }
        if (child.m_raiseRequested) {
            child.m_raiseRequested = false;
            // A bottommost child loses its request without being moved.
            if (!child.m_bottommost) raised.push_back(&child);
        }
        ++entry;
    }
    // Looked up again: a later sibling's Think may have removed a remembered child.
    for (RV3EntityGUIWindow* child : raised) {
        // The remembered pointer is compared by address and not followed, as its window may be
        // gone.
        const auto found = std::find_if(children.begin(), children.end(),
                                        [child](const std::unique_ptr<RV3EntityGUIWindow>& entry) { return entry.get() == child; });
        if (found == children.end()) continue;
        // The code counts on UnlinkChild leaving the window alive, since the raw pointer gets its
        // new owner on the next line. Several raised children keep their order: A and then B end
        // up with B on top.
        UnlinkChild(found);
        InsertChild(children.end(), std::unique_ptr<RV3EntityGUIWindow>(child));
    }
}

int RV3EntityGUIWindow::Draw() {
    for (const auto& child : GetChildren()) child->Draw();
    return 1;
}

void RV3EntityGUIWindow::OnLostDevice() {
    if (m_type) m_type->FlushResources();
}

void RV3EntityGUIWindow::OnResetDevice() {
    if (m_type) m_type->CacheResources(false);
}

// This window is settled before its children, so their expressions can build on its new size.
// Setting a child to kUnset drops its present values, even ones set by hand, and makes
// UpdateLayout work them out again; this window's own values are kept unless they were unset.
void RV3EntityGUIWindow::RecomputeLayout() {
    UpdateLayout();
    for (const auto& child : GetChildren()) {
        child->SetSize(kUnset, kUnset);
        child->SetPos(kUnset, kUnset);
        child->RecomputeLayout();
    }
}

void RV3EntityGUIWindow::DrawTextures() {
    for (const auto& child : GetChildren()) child->DrawTextures();
}

// Deferring the destruction lets a window be closed from its own code or from a button inside it.
void RV3EntityGUIWindow::Close() { m_closing = true; }

// Looks at direct children, not deeper ones.
void RV3EntityGUIWindow::CloseMessageBoxes() {
    for (const std::unique_ptr<RV3EntityGUIWindow>& child : GetChildren())
        if (dynamic_cast<RV3EntityGUIMessageBox*>(child.get())) child->Close();
}

bool RV3EntityGUIWindow::IsClosing() const { return m_closing; }

// Climbs towards the top, where the answer is null unless a window on the way supplies a screen of
// its own.
RV3ScreenResource* RV3EntityGUIWindow::GetScreenResource() {
    return GetParent() ? GetParent()->GetScreenResource() : nullptr;
}

void RV3EntityGUIWindow::UpdateTransform(bool scaled) {
    // A clean matrix keeps the form it was built in, so a call with the other value of scaled has
    // no effect until something marks the window dirty.
    if (!m_transformDirty) return;
    const RV3Vector root = RootSize();
    RV3Vector origin;
    LocalToScreen(origin, RV3Vector(0.0f, 0.0f));

    // Clip space is 2 units wide and points up, hence the factor 2 and the minus sign for y. In a
    // root 800 wide, a window of 100 gets 0.25 when scaled, and 0.0025 per unit when not.
    const float sx = scaled ? 2.0f * m_size.x / root.x : 2.0f / root.x;
    const float sy = scaled ? -2.0f * m_size.y / root.y : -2.0f / root.y;
    gfx9::D3DXMATRIX matrix;
    gfx9::D3DXMatrixIdentity(&matrix);
    matrix._11 = sx;
    matrix._22 = sy;
    if (m_rotation != 0.0f) {
        // Row vectors: the rotation on the left turns a point before it is scaled.
        gfx9::D3DXMATRIX rotation;
        gfx9::D3DXMatrixRotationZ(&rotation, m_rotation);
        matrix = rotation * matrix;
    }
    // The scaled form suits a unit quad centred on its origin: half the scale moves its corner,
    // not its centre, to the window's origin.
    matrix._41 = scaled ? origin.x + sx / 2.0f : origin.x;
    matrix._42 = scaled ? origin.y + sy / 2.0f : origin.y;
    m_transform = matrix;
    m_transformDirty = false;
}

void RV3EntityGUIWindow::SetSize(float width, float height) {
    // An exact comparison, so setting the same size again costs nothing and leaves the subtree
    // clean.
    if (width == m_size.x && height == m_size.y) return;
    m_size = RV3Vector(width, height);
    m_transformDirty = true;
    MarkChildrenDirty();
}

void RV3EntityGUIWindow::SetRect(float x, float y, float width, float height) {
    SetPos(x, y);
    SetSize(width, height);
}

void RV3EntityGUIWindow::SetPos(float x, float y) {
    if (x == m_pos.x && y == m_pos.y) return;
    m_pos = RV3Vector(x, y);
    m_transformDirty = true;
    MarkChildrenDirty();
}

void RV3EntityGUIWindow::SetRotation(float angle) {
    if (angle == m_rotation) return;
    m_rotation = angle;
    m_transformDirty = true;
    MarkChildrenDirty();
}

// Reaches the whole subtree through MarkChildrenDirty, because a descendant's matrix depends on
// where its ancestors are.
void RV3EntityGUIWindow::MarkTransformDirty() {
    m_transformDirty = true;
    MarkChildrenDirty();
}

void RV3EntityGUIWindow::MarkChildrenDirty() {
    for (const auto& child : GetChildren()) child->MarkTransformDirty();
}

// Fills in just the components that hold kUnset. With a width set to 200 and an unset height that
// has no expression, the width stays 200 and the height becomes 1.
void RV3EntityGUIWindow::UpdateLayout() {
    const RV3ExpressionPair& size = LayoutExpressions(false);
    const RV3ExpressionPair& pos = LayoutExpressions(true);
    // Width, height, x, y in this order: a later expression may read the ones set before it.
    const struct {
        float*                   component;
        const RV3ExpressionNode* expression;
        float                    fallback;
    } layout[] = {
        {&m_size.x, size.first.get(), 1.0f},
        {&m_size.y, size.second.get(), 1.0f},
        {&m_pos.x, pos.first.get(), 0.0f},
        {&m_pos.y, pos.second.get(), 0.0f},
    };
    bool changed = false;
    for (const auto& entry : layout) {
        if (*entry.component != kUnset) continue;
        *entry.component = entry.expression ? entry.expression->Evaluate(this, nullptr) : entry.fallback;
        changed = true;
    }
    if (!changed) return;
    // The components were written directly, past SetSize and SetPos, so the marking those would do
    // is done here once for all four.
    m_transformDirty = true;
    MarkChildrenDirty();
}

void RV3EntityGUIWindow::SetVisible(bool visible) {
    m_visible = visible;
    if (visible) {
        // An alpha between 0 and 1 is left alone, so showing a half-faded window does not make it
        // jump to opaque.
        if (GetAlpha() == 0.0f) SetAlpha(1.0f);
        return;
    }
    SetAlpha(0.0f);
    // Stopped so that a running fade does not go on changing the alpha of a hidden window.
    m_fadeRate = 0.0f;
    RemoveFromFocus();
}

bool RV3EntityGUIWindow::IsVisible() const { return m_visible; }

void RV3EntityGUIWindow::SetDisabled(bool disabled) {
    m_disabled = disabled;
    // Enabling the window again does not give the focus back.
    if (disabled) RemoveFromFocus();
}

bool RV3EntityGUIWindow::IsDisabled() const { return m_disabled; }

// The topmost window takes the point as it is, and each window below subtracts its own position on
// the way back. For a window at (10, 20) whose parent sits at (100, 50) just below the top, (150,
// 100) becomes (50, 50) and then (40, 30). Rotation is not taken into account.
RV3Vector& RV3EntityGUIWindow::ScreenToLocal(RV3Vector& out, const RV3Vector& screen) const {
    if (!GetParent()) {
        out = screen;
        return out;
    }
    GetParent()->ScreenToLocal(out, screen);
    out.x -= m_pos.x;
    out.y -= m_pos.y;
    return out;
}

RV3Vector& RV3EntityGUIWindow::LocalToScreen(RV3Vector& out, const RV3Vector& local) const {
    if (!GetParent()) {
        out = m_pos;
        return out;
    }
    const RV3Vector inParent(local.x + m_pos.x, local.y + m_pos.y);
    return GetParent()->LocalToScreen(out, inParent);
}

// All four edges are included, so two windows that touch both contain the shared edge.
bool RV3EntityGUIWindow::ContainsPoint(const RV3Vector& local) const {
    return local.x >= 0.0f && local.x <= m_size.x && local.y >= 0.0f && local.y <= m_size.y;
}

void RV3EntityGUIWindow::SetFocused(bool) {}

// Puts the child into the list by depth, greater depths first and thus further back. With depths
// 5, 3 and 0 present and m_lowestChildDepth at 0, a child of depth 4 goes in before the 3. A depth
// of zero or less goes to the end, on top; a bottommost child goes to the very front of the list
// whatever its depth. The answer is that of Init, and a child whose Init fails stays in the list
// until the caller removes it.
bool RV3EntityGUIWindow::AddChild(std::unique_ptr<RV3EntityGUIWindow> child, const std::string& name, float depth) {
    if (!child) return false;
    child->m_depth = depth;
    child->SetParent(this);
    if (!name.empty()) child->m_name = name;

    ChildList& children = GetChildren();
    // The lowest depth is not raised when a child leaves, only reset here. A value that is too low
    // does no harm, as the search then runs to the end.
    if (children.empty()) m_lowestChildDepth = kUnset;
    Position at = children.end();
    if (child->m_bottommost)
        at = children.begin();
    else if (depth > 0.0f && m_lowestChildDepth < depth)
        at = std::find_if(children.begin(), children.end(),
                          [depth](const std::unique_ptr<RV3EntityGUIWindow>& entry) { return entry->m_depth < depth; });
    if (depth < m_lowestChildDepth) m_lowestChildDepth = depth;
    RV3EntityGUIWindow& added = **InsertChild(at, std::move(child));
    return added.Init();
}

RV3EntityGUIWindow::Position RV3EntityGUIWindow::DetachAndErase(Position position) {
    // Lets the RemoveChild forms pass on a failed search as it is: nothing happens and the end
    // comes back.
    if (position == GetChildren().end()) return position;
    RV3EntityGUIWindow& child = **position;
    // The focus is given up while the child still has its parent link.
    child.RemoveFromFocus();
    child.SetParent(nullptr);
    // The list owns the child, so this destroys it; the position after it is returned so that
    // loops can go on from there.
    return EraseChild(position);
}

RV3EntityGUIWindow::Position RV3EntityGUIWindow::RemoveChild(RV3EntityGUIWindow* child) {
    ChildList& children = GetChildren();
    return DetachAndErase(std::find_if(children.begin(), children.end(),
                                       [child](const std::unique_ptr<RV3EntityGUIWindow>& entry) { return entry.get() == child; }));
}

// With several children of the same name, the first in the list goes.
RV3EntityGUIWindow::Position RV3EntityGUIWindow::RemoveChild(const std::string& name) {
    ChildList& children = GetChildren();
    return DetachAndErase(std::find_if(children.begin(), children.end(),
                                       [&name](const std::unique_ptr<RV3EntityGUIWindow>& entry) { return entry->m_name == name; }));
}

RV3EntityGUIWindow::Position RV3EntityGUIWindow::RemoveChild(Position position) { return DetachAndErase(position); }

void RV3EntityGUIWindow::RemoveAllChildren() {
    for (Position entry = GetChildren().begin(); entry != GetChildren().end();) entry = DetachAndErase(entry);
}

// Searches depth first: a match deep inside an earlier child is found before a later direct child.
// The tag kRV3ClassUNKN accepts any class; with another tag, a child without a type cannot match.
RV3EntityGUIWindow* RV3EntityGUIWindow::FindChild(const std::string& name, uint32_t classTag, bool recursive) const {
    for (const auto& child : GetChildren()) {
        const RV3EntityBaseType* type = child->GetType();
        if (child->m_name == name && (classTag == kRV3ClassUNKN || (type && type->IsA(classTag)))) return child.get();
        if (!recursive) continue;
        if (RV3EntityGUIWindow* found = child->FindChild(name, classTag, true)) return found;
    }
    return nullptr;
}

RV3EntityGUIWindow* RV3EntityGUIWindow::FindChildByClass(const std::type_info& windowClass, bool recursive) const {
    for (const auto& child : GetChildren()) {
        const RV3EntityGUIWindow& window = *child;
        // Compares the exact class, so a window derived from the wanted class does not match,
        // unlike the IsA test in FindChild.
        if (typeid(window) == windowClass) return child.get();
        if (!recursive) continue;
        if (RV3EntityGUIWindow* found = child->FindChildByClass(windowClass, true)) return found;
    }
    return nullptr;
}

// Goes through the children from the top down and answers the deepest window hit. A skipped child
// takes its whole subtree with it. Children are asked before this window's own bounds, so one that
// sticks out can still be hit.
RV3EntityGUIWindow* RV3EntityGUIWindow::HitTest(const RV3Vector& screen) {
    const ChildList& children = GetChildren();
    for (auto entry = children.rbegin(); entry != children.rend(); ++entry) {
        RV3EntityGUIWindow& child = **entry;
        if (!child.IsVisible() || child.IsDisabled() || child.GetAlpha() == 0.0f) continue;
        if (RV3EntityGUIWindow* hit = child.HitTest(screen)) return hit;
    }
    return ContainsScreenPoint(screen) ? this : nullptr;
}

bool RV3EntityGUIWindow::ContainsScreenPoint(const RV3Vector& screen) const {
    RV3Vector local;
    return ContainsPoint(ScreenToLocal(local, screen));
}

RV3EntityGUIWindow* RV3EntityGUIWindow::GetRoot() {
    RV3EntityGUIWindow* top = this;
    while (top->GetParent()) top = top->GetParent();
    return top;
}

// A window counts as its own ancestor, and null has none; IsDescendantOf follows the same rule.
bool RV3EntityGUIWindow::IsAncestorOf(const RV3EntityGUIWindow* window) const {
    for (const RV3EntityGUIWindow* up = window; up; up = up->GetParent())
        if (up == this) return true;
    return false;
}

bool RV3EntityGUIWindow::IsDescendantOf(const RV3EntityGUIWindow* window) const {
    return window && window->IsAncestorOf(this);
}

// The same registration made twice is kept once, so its callback runs once per event.
void RV3EntityGUIWindow::AddEventCallback(void* userData, EventCallback callback, int32_t eventId,
                                          const std::string& nameFilter) {
    for (const EventHandler& handler : m_eventHandlers)
        if (handler.userData == userData && handler.callback == callback && handler.eventId == eventId &&
            handler.nameFilter == nameFilter)
            return;
    m_eventHandlers.push_back(EventHandler{eventId, nameFilter, callback, userData});
}

void RV3EntityGUIWindow::FireEvent(int32_t eventId, const std::string& name) {
    // By index and by copy: a handler may add handlers to this window.
    for (std::size_t i = 0; i < m_eventHandlers.size(); ++i) {
        const EventHandler handler = m_eventHandlers[i];
        if (handler.eventId != eventId) continue;
        // An empty filter accepts events of any name.
        if (!handler.nameFilter.empty() && handler.nameFilter != name) continue;
        if (handler.callback) handler.callback(handler.userData, *this, eventId, handler.nameFilter);
    }
}

// The pointer leads into the vector and holds only until an entry is added or removed.
const RV3EntityGUIWindow::DestroyCallbackEntry* RV3EntityGUIWindow::FindDestroyCallback(
    void* owner, DestroyCallback function, int32_t id, const std::string& name) const {
    for (const DestroyCallbackEntry& entry : m_destroyCallbacks)
        if (entry.owner == owner && entry.function == function && entry.id == id && entry.name == name) return &entry;
    return nullptr;
}

void RV3EntityGUIWindow::AddDestroyCallback(void* owner, DestroyCallback function, int32_t id,
                                            const std::string& name) {
    if (FindDestroyCallback(owner, function, id, name)) return;
    m_destroyCallbacks.push_back(DestroyCallbackEntry{id, name, owner, function});
}

void RV3EntityGUIWindow::RemoveDestroyCallback(void* owner, DestroyCallback function, int32_t id,
                                               const std::string& name) {
    const DestroyCallbackEntry* entry = FindDestroyCallback(owner, function, id, name);
    if (entry) m_destroyCallbacks.erase(m_destroyCallbacks.begin() + (entry - m_destroyCallbacks.data()));
}

void RV3EntityGUIWindow::RunDestroyCallbacks() {
    // Taken out first: a callback may remove its own entry or destroy its owner.
    const std::vector<DestroyCallbackEntry> callbacks = std::move(m_destroyCallbacks);
    // A moved-from vector has no promised content, so it is emptied explicitly. Callbacks added
    // while the copies run are not called by this loop.
    m_destroyCallbacks.clear();
    for (const DestroyCallbackEntry& entry : callbacks)
        if (entry.function) entry.function(entry.owner, *this);
}

RV3EntityGUIWindow::ScissorState& RV3EntityGUIWindow::SetScissor(ScissorState& saved, bool enable,
                                                                 const RV3VRect* rect) {
    RV3GUIHost* host = GetHost();
    gfx9::Device* device = host ? host->GetDevice() : nullptr;
    if (device) {
        // The present state is saved before any change, so RestoreScissor can undo both the switch
        // and the rectangle. Without a device, saved is left as it came.
        device->GetRenderState(gfx9::D3DRS_SCISSORTESTENABLE, &saved.enabled);
        device->GetScissorRect(&saved.rect);
    }
    if (!enable) {
        if (device) device->SetRenderState(gfx9::D3DRS_SCISSORTESTENABLE, 0);
        return saved;
    }
    // Raised before the render state is touched, even when there is no device.
    if (!rect) RV3_THROW(RV3Exception, std::wstring(L"Cannot set scissor test. Rect is NULL."), "GUI\\RV3EntityGUIWindow");
    if (!device) return saved;
    device->SetRenderState(gfx9::D3DRS_SCISSORTESTENABLE, 1);

    RV3Vector topLeft, bottomRight;
    LocalToScreen(topLeft, RV3Vector(rect->left, rect->top));
    LocalToScreen(bottomRight, RV3Vector(rect->right, rect->bottom));
    RV3ScreenResource* screen = GetScreenResource();
    if (!screen) screen = host->GetPrimaryScreen();
    gfx9::RECT pixels{};
    if (screen) {
        screen->ClipToPixel(topLeft.x, topLeft.y, pixels.left, pixels.top);
        screen->ClipToPixel(bottomRight.x, bottomRight.y, pixels.right, pixels.bottom);
    }
    const int32_t width = screen ? static_cast<int32_t>(screen->GetWidth()) : 0;
    const int32_t height = screen ? static_cast<int32_t>(screen->GetHeight()) : 0;
    // Direct3D 9 wants the rectangle inside the render target. On a screen 800 wide, -20 to 900
    // becomes 0 to 800. Without a screen all sides become 0, and the empty rectangle cuts
    // everything away.
    pixels.left = std::clamp(pixels.left, 0, width);
    pixels.right = std::clamp(pixels.right, 0, width);
    pixels.top = std::clamp(pixels.top, 0, height);
    pixels.bottom = std::clamp(pixels.bottom, 0, height);
    device->SetScissorRect(&pixels);
    return saved;
}

// Takes the state that SetScissor filled in; pairs may be nested as long as each keeps its own
// saved state.
void RV3EntityGUIWindow::RestoreScissor(const ScissorState& saved) {
    RV3GUIHost* host = GetHost();
    gfx9::Device* device = host ? host->GetDevice() : nullptr;
    if (!device) return;
    device->SetRenderState(gfx9::D3DRS_SCISSORTESTENABLE, saved.enabled);
    device->SetScissorRect(&saved.rect);
}

RV3EntityGUIScene* RV3EntityGUIWindow::OpenScene(const RV3EntityTypeKey& reference) {
    RV3EntityHost* app = GetEntityHost();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return nullptr;
    std::unique_ptr<RV3EntityBase> entity = entities->CreateEntity(reference.className, reference.typeName, kRV3ClassUNKN);
    // Until the cast succeeds the entity keeps its owner, so one that is no scene is destroyed on
    // return.
    auto* scene = dynamic_cast<RV3EntityGUIScene*>(entity.get());
    if (!scene) return nullptr;
    (void)entity.release();

    AddChild(std::unique_ptr<RV3EntityGUIWindow>(scene), std::string(), 0.0f);
    // The callback may hold a bare pointer because the button belongs to the scene. Close merely
    // sets a flag, so the button is still there when its callback returns.
    if (auto* close = dynamic_cast<RV3EntityGUIButton*>(scene->FindChild("CloseButton", kRV3ClassUNKN, false)))
        close->SetClickCallback([scene](const RV3EntityGUIButton&) { scene->Close(); });
    // A scene without a name takes its type's name, so that it can be found or removed by it.
    if (scene->GetName().empty()) scene->SetName(reference.typeName);
    scene->FocusInParent();
    return scene;
}

RV3EntityGUIWindow* RV3EntityGUIWindow::CreateChildDialog(const RV3EntityTypeKey& reference) {
    RV3EntityHost* app = GetEntityHost();
    RV3EntityManagerServices* entities = app ? app->GetEntityManager() : nullptr;
    if (!entities) return nullptr;
    std::unique_ptr<RV3EntityBase> entity = entities->CreateEntity(reference.className, reference.typeName, kRV3ClassUNKN);
    auto* window = dynamic_cast<RV3EntityGUIWindow*>(entity.get());
    if (!window) return nullptr;
    (void)entity.release();
    if (!AddChild(std::unique_ptr<RV3EntityGUIWindow>(window), std::string(), 0.0f)) {
        // Destroys the window whose Init failed, so the pointer must not be used after this.
        RemoveChild(window);
        return nullptr;
    }
    return window;
}

RV3Vector RV3EntityGUIWindow::GetScreenScale(int32_t pixelWidth, int32_t pixelHeight) const {
    const RV3EntityGUIWindow* parent = GetParent();
    RV3GUIHost* host = GetHost();
    RV3RootWindow* root = host ? host->GetRootWindow() : nullptr;
    const RV3ScreenResource* screen = root ? root->GetScreenResource() : nullptr;
    // Without a screen or a parent there is nothing to measure against.
    if (!parent || !screen || screen->GetWidth() == 0 || screen->GetHeight() == 0) return RV3Vector(0.0f, 0.0f);
    // The width is multiplied by the parent's aspect, so that a square picture stays square. With
    // a parent of 800 by 600 and a screen of 1024 by 768, 64 by 64 pixels give about 0.083 for
    // both parts.
    const double aspect = static_cast<double>(parent->GetWidth()) / static_cast<double>(parent->GetHeight());
    return RV3Vector(static_cast<float>(pixelWidth * aspect / screen->GetWidth()),
                     static_cast<float>(static_cast<double>(pixelHeight) / screen->GetHeight()));
}

RV3EntityHost* RV3EntityGUIWindow::GetEntityHost() const { return m_type ? m_type->GetApp() : nullptr; }

RV3GUIHost* RV3EntityGUIWindow::GetHost() const { return GUIHostOf(GetEntityHost()); }

// Uses the host's root window if there is one, and otherwise the top of this window's own tree, so
// a window without a host can still build its matrix.
RV3Vector RV3EntityGUIWindow::RootSize() const {
    RV3GUIHost* host = GetHost();
    if (const RV3RootWindow* root = host ? host->GetRootWindow() : nullptr) return root->GetSize();
    const RV3EntityGUIWindow* top = this;
    while (top->GetParent()) top = top->GetParent();
    return top->GetSize();
}
