#pragma once
// A window of the interface tree: the root window, scenes, dialogs and every
// widget derive from it. A window owns its children (front drawn first),
// keeps a focus list of them, places itself relative to its parent in
// interface units (the root is screen width / height units wide and 1 high,
// y down), lays itself out from its type's expressions, plays its type's
// keyframe animation, fades, and answers expression variables ("parent.width").
//
// A size or position component of +infinity is unset: UpdateLayout fills it
// from the type. Times and fade rates are milliseconds of frame time,
// rotations radians. Screen points are clip coordinates (-1..1, y up); only
// the root converts between them and its own units, every other window adds
// or subtracts its position and asks its parent.
//
// Closing is a request: the parent's next Think fires the child's closed
// event, takes it out of the focus and deletes it.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "platform/gfx9/D3DXMath.h"
#include "platform/gfx9/Gfx9Types.h"
#include "rv3/core/RV3VRect.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/gui/RV3GUIFocusList.h"
#include "rv3/gui/RV3GUIWindowHierarchy.h"
#include "rv3/gui/RV3MsgBox.h"
#include "rv3/types/RV3ExpressionPair.h"

class RV3EntityGUIInputBox;
class RV3EntityGUIMessageBox;
class RV3EntityGUIScene;
class RV3EntityGUIWindowType;
class RV3EntityHost;
class RV3GUIHost;
class RV3ScreenResource;

class RV3EntityGUIWindow : public RV3EntityBase, public RV3GUIWindowHierarchy {
public:
    // Called with the handler's user data, the window, the event id and the handler's name filter.
    using EventCallback = void (*)(void* userData, RV3EntityGUIWindow& window, int32_t eventId,
                                   const std::string& nameFilter);
    // Called with the entry's owner and the window being destroyed.
    using DestroyCallback = void (*)(void* owner, RV3EntityGUIWindow& window);
    // One registration of a destroy callback.
    struct DestroyCallbackEntry {
        int32_t         id;
        std::string     name;
        void*           owner;
        DestroyCallback function;
    };
    // The one event a window fires itself: its parent is about to delete it.
    static constexpr int32_t kEventClosed = 0;

    // The device's scissor test as SetScissor found it.
    struct ScissorState {
        uint32_t   enabled = 0;
        gfx9::RECT rect{};
    };

    using ScalarKeys = std::map<float, float>;
    using VectorKeys = std::map<float, RV3ExpressionPair>;

    // Takes name, disabled and bottommost from the type when it is a window
    // type; everything else starts unset. The type must outlive the window.
    explicit RV3EntityGUIWindow(RV3EntityBaseType* type);
    // Flushes the type with its last window, drops the handlers, deletes the
    // children (deepest first) and leaves the parent's focus list.
    ~RV3EntityGUIWindow() override;

    // The window's variables: Parent, Root, Controls, Elements, Aspect,
    // Width, Height, PosX, PosY, Angle, Alpha, Name, Disabled, Visible;
    // "Scene" raises. Others go to the entity base.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    // Animation clock and scheduled scripts, keyframes, fade, the children
    // (removing those that closed, raising those that asked), then auto-destruction.
    void Think(float frameMs) override;
    // Draws the children front first; answers 1.
    int Draw() override;

    // Lays the window out and builds its animation state from the type; true.
    virtual bool Init();
    // Drops the type's device resources.
    virtual void OnLostDevice();
    // Makes the type's device resources ready again.
    virtual void OnResetDevice();
    // UpdateLayout, then unsets and recomputes every child's layout, so a new screen shape flows down.
    virtual void RecomputeLayout();
    // Renders the off-screen textures of the subtree, before the screen is drawn.
    virtual void DrawTextures();
    // Asks the parent to remove this window at its next Think.
    virtual void Close();
    // Closes every direct child that is a message box, in child order.
    void CloseMessageBoxes();
    virtual bool IsClosing() const;
    // The screen the window draws on: its parent's, none at the top (the root and scenes supply their own).
    virtual RV3ScreenResource* GetScreenResource();
    // Rebuilds the cached transform when dirty: scaled maps the unit square
    // centred on the origin onto the window; unscaled maps local units.
    virtual void UpdateTransform(bool scaled);
    // Each does nothing when the values are the current ones; otherwise
    // stores them and marks the window and its subtree's transforms dirty.
    virtual void SetSize(float width, float height);
    virtual void SetRect(float x, float y, float width, float height);
    virtual void SetPos(float x, float y);
    // Sets the fade rate that brings alpha to 1 (FadeIn) or 0 (FadeOut) in ms milliseconds.
    virtual void FadeIn(float ms);
    virtual void FadeOut(float ms);
    virtual float GetFadeRate() const;
    virtual void SetFadeRate(float rate);
    // Showing a fully transparent window makes it opaque; hiding makes it
    // transparent, stops its fade and takes it out of the focus.
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    // Disabling takes the window out of the focus.
    virtual void SetDisabled(bool disabled);
    virtual bool IsDisabled() const;
    // Clip coordinates to this window's units and back; a detached window
    // that is not the root answers the point unchanged, and its own position.
    virtual RV3Vector& ScreenToLocal(RV3Vector& out, const RV3Vector& screen) const;
    virtual RV3Vector& LocalToScreen(RV3Vector& out, const RV3Vector& local) const;
    // True when the local point lies in the window, edges included.
    virtual bool ContainsPoint(const RV3Vector& local) const;
    // The same for a point in clip coordinates (the cursor's), through ScreenToLocal.
    bool ContainsScreenPoint(const RV3Vector& screen) const;
    // Opens a message box (an input box) as a child: message, title and flags
    // set, initialised and focused. None when the type makes no such box or its
    // Init refuses; a box whose making raises is taken out again before the error goes on.
    virtual RV3EntityGUIMessageBox* ShowMessageBox(const std::wstring& message, const std::wstring& title, MsgBox flags);
    virtual RV3EntityGUIInputBox* ShowInputBox(const std::wstring& message, const std::wstring& title, MsgBox flags);
    // True once every keyframe list has passed its last key.
    virtual bool IsAnimationDone() const;
    // Told true when the window joins the focus chain, false when it leaves.
    virtual void SetFocused(bool focused);

    // Takes the child and inserts it by depth (a bottommost child at the
    // front, a larger depth further back, depth 0 or less on top), names it
    // when the name is not empty, and answers its Init; false for no child.
    bool AddChild(std::unique_ptr<RV3EntityGUIWindow> child, const std::string& name, float depth);
    // Each takes the child out of the focus, clears its parent link and deletes it; the position that followed.
    Position RemoveChild(RV3EntityGUIWindow* child);
    Position RemoveChild(const std::string& name);
    Position RemoveChild(Position position);
    void RemoveAllChildren();
    // The first child, in list order, named name (exactly) whose type answers
    // the class tag ('UNKN': any); recursive searches each child's subtree
    // before its next sibling.
    RV3EntityGUIWindow* FindChild(const std::string& name, uint32_t classTag, bool recursive) const;
    // The same by run-time class.
    RV3EntityGUIWindow* FindChildByClass(const std::type_info& windowClass, bool recursive) const;
    // The topmost visible, enabled and not fully transparent window of the subtree under the screen point.
    RV3EntityGUIWindow* HitTest(const RV3Vector& screen);
    // The top of the tree (this window when it has no parent).
    RV3EntityGUIWindow* GetRoot();
    // True when this window is the given one or one of its ancestors.
    bool IsAncestorOf(const RV3EntityGUIWindow* window) const;
    // True when this window is the given one or one of its descendants.
    bool IsDescendantOf(const RV3EntityGUIWindow* window) const;

    const RV3Vector& GetPos() const { return m_pos; }
    const RV3Vector& GetSize() const { return m_size; }
    float GetWidth() const { return m_size.x; }
    float GetHeight() const { return m_size.y; }
    float GetRotation() const { return m_rotation; }
    // As SetSize, for the rotation about the z axis.
    void SetRotation(float angle);
    // The matrix of the last UpdateTransform.
    const gfx9::D3DXMATRIX& GetTransform() const { return m_transform; }
    // Asks the parent to move this window on top at its next Think.
    void BringToFront() { m_raiseRequested = true; }
    // Takes back a request its parent has not honoured yet.
    void CancelBringToFront() { m_raiseRequested = false; }
    // Marks this window's transform and its whole subtree's dirty.
    void MarkTransformDirty();
    // Whether the size or position changed since the last UpdateTransform.
    bool IsTransformDirty() const { return m_transformDirty; }
    // Fills the unset size and position components from the type's
    // expressions (width, height, x, y; without one 1, 1, 0, 0).
    void UpdateLayout();
    // Sets the animation clock of this window and its whole subtree.
    void SetAnimationTime(float ms);
    // Starts or stops this window's animation clock, and with recursive every descendant's too.
    void SetAnimationPlaying(bool play, bool recursive);

    // Appends the handler unless an identical one is there.
    void AddEventCallback(void* userData, EventCallback callback, int32_t eventId, const std::string& nameFilter);
    // Calls, in order, every handler of the event whose filter is empty or equals name.
    void FireEvent(int32_t eventId, const std::string& name);

    // The first destroy callback with all four values equal, or null.
    const DestroyCallbackEntry* FindDestroyCallback(void* owner, DestroyCallback function, int32_t id,
                                                    const std::string& name) const;
    // Appends the callback unless an equal one is there; each runs once when the window is destroyed.
    void AddDestroyCallback(void* owner, DestroyCallback function, int32_t id, const std::string& name);
    // Takes out the equal callback, so an owner that goes first is not called.
    void RemoveDestroyCallback(void* owner, DestroyCallback function, int32_t id, const std::string& name);

    // Saves the device's scissor test into saved and turns it off, or on for
    // the local rectangle clamped to the screen; raises RV3Exception for a
    // null rectangle when enabling. Answers saved.
    ScissorState& SetScissor(ScissorState& saved, bool enable, const RV3VRect* rect);
    // Puts the scissor test back as saved.
    void RestoreScissor(const ScissorState& saved);

    // Creates the entity of the reference; when it is a scene, adds it on
    // top, lets its "CloseButton" close it, names it after the type when it
    // has no name and focuses it. None when the entity is no scene.
    RV3EntityGUIScene* OpenScene(const RV3EntityTypeKey& reference);
    // Creates the entity of the reference and adds it on top as a child (its
    // Init runs then). None when the entity is no window or refuses its Init.
    RV3EntityGUIWindow* CreateChildDialog(const RV3EntityTypeKey& reference);
    // A size in pixels of the screen as interface units of this window's parent.
    RV3Vector GetScreenScale(int32_t pixelWidth, int32_t pixelHeight) const;

    // Focus: the chain of focused-child links from the top down; where it ends is the focus leaf.
    // Gives this window the focus: relinks its ancestors, tells the old branch it left, the new one it joined.
    void SetFocus();
    // Ends the focus below this window when it is on the focus path; it stays as the leaf.
    void ClearFocus();
    // Makes this window its parent's focused child.
    void FocusInParent();
    // Takes this window out of its parent's focus list; the next one there takes over.
    void RemoveFromFocus();
    // True when every ancestor's focused child leads down to this window.
    bool IsOnFocusPath() const;
    RV3EntityGUIWindow* GetFocusedChild() const { return m_focus.Front(); }
    // The end of the focused-child links down from this window.
    RV3EntityGUIWindow* GetFocusLeaf();
    // The lowest window at or above this one from which focused-child links reach the top.
    RV3EntityGUIWindow* FindFocusJoin();
    // Tells every window from the focus leaf up to this one, deepest first, that it left.
    void ClearFocusBelow();
    // Tells this window and its focused descendants, top first, that they joined.
    void NotifyFocusDown();
    // Moves the child to the front of the focus list, telling nobody.
    void SetFocusedChild(RV3EntityGUIWindow* child);
    // True when a modal window holds the focus chain that this window joins.
    bool IsBlockedByModal();

    // Keyframe sampling at time t: the value between the keys around t, from
    // (0, default) before the first; out unchanged without keys.
    static void InterpolateScalar(float& out, float t, const ScalarKeys& keys, float defaultValue);
    // The same for expression pairs, evaluated now with this window as
    // resolver; bit 0 of components selects x, bit 1 y.
    void InterpolateVector(RV3Vector& out, float t, const VectorKeys& keys, const RV3ExpressionPair& defaults,
                           int components);

    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    float GetDepth() const { return m_depth; }
    bool IsModal() const { return m_modal; }
    bool IsBottommost() const { return m_bottommost; }
    bool IsRaiseRequested() const { return m_raiseRequested; }
    float GetAlpha() const { return m_colour[3]; }
    float GetShade() const { return m_shade; }
    void SetAlpha(float alpha) { m_colour[3] = alpha; }
    // Red, green, blue and alpha, each a factor on what the parent shows.
    const float* GetColour() const { return m_colour; }
    void SetColour(float red, float green, float blue) {
        m_colour[0] = red;
        m_colour[1] = green;
        m_colour[2] = blue;
    }
    // A brightness factor on what the parent shows.
    void SetShade(float shade) { m_shade = shade; }
    bool IsPlaying() const { return m_playing; }
    float GetAnimationTime() const { return m_animationTime; }

protected:
    // Modal windows (message boxes, dialogs) block input to windows beside them.
    void SetModal(bool modal) { m_modal = modal; }
    // Think's fade step; interface elements fade themselves before they run the window's Think.
    virtual void StepFade(float frameMs);
    // The window's type as a window type, or null.
    const RV3EntityGUIWindowType* GetWindowType() const { return m_windowType; }
    // The program the window belongs to: its type's, unless a subclass knows better; null without one.
    virtual RV3EntityHost* GetEntityHost() const;
    // That program's window host, or null.
    RV3GUIHost* GetHost() const;
    // Runs and forgets the destroy callbacks. A class whose state the callbacks
    // read calls it first in its own destructor, while that state still exists.
    void RunDestroyCallbacks();

private:
    struct EventHandler {
        int32_t       eventId;
        std::string   nameFilter;
        EventCallback callback;
        void*         userData;
    };

    static constexpr float kUnset = std::numeric_limits<float>::infinity();

    void AdvanceClock(float frameMs);
    void ApplyKeyframes();
    void ThinkChildren(float frameMs);
    void AutoDestruct();
    // Takes the child out of the focus and the tree and deletes it.
    Position DetachAndErase(Position position);
    // The children's transforms are dirty (this window's own is marked by the caller).
    void MarkChildrenDirty();
    bool ResolveWindowProperty(const RV3ExpressionVar& var, void* value, int32_t kind, bool write);
    // The keyframed size (or position) component, axis 0 or 1, at the time the expression text gives.
    float KeyframedAt(const std::string& timeText, bool position, int axis);
    // The type's position (or size) expressions; both missing for a type of another kind.
    const RV3ExpressionPair& LayoutExpressions(bool position) const;
    // The expression's value with this window as resolver; 0 for none.
    float EvaluateWithSelf(const RV3ExpressionNode* expression);
    RV3Vector RootSize() const;

    const RV3EntityGUIWindowType*       m_windowType;  // not owned; null for a type of another kind
    std::string                         m_name;
    RV3Vector                           m_pos{kUnset, kUnset};
    RV3Vector                           m_size{kUnset, kUnset};
    bool                                m_visible = true;
    bool                                m_disabled = false;
    bool                                m_playing = false;
    float                               m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float                               m_shade = 1.0f;
    float                               m_fadeRate = 0.0f;
    float                               m_depth = 0.0f;
    // No depth below this one was added since the children were last found
    // empty, so a child added at this depth or above goes last without a
    // search: a scene adds its elements highest depth first.
    float                               m_lowestChildDepth = kUnset;
    bool                                m_modal = false;
    bool                                m_raiseRequested = false;
    bool                                m_bottommost = false;
    std::vector<EventHandler>           m_eventHandlers;
    std::vector<DestroyCallbackEntry>   m_destroyCallbacks;
    bool                                m_transformDirty = false;
    bool                                m_closing = false;
    gfx9::D3DXMATRIX                    m_transform;
    float                               m_rotation = 0.0f;
    float                               m_animationTime = kUnset;
    // Cleared by Init; until the clock first moves, scripts at its start time are due too.
    bool                                m_clockStarted = false;
    RV3GUIFocusList                     m_focus;
    ScalarKeys                          m_alphaKeys;
    VectorKeys                          m_posKeys;
    VectorKeys                          m_sizeKeys;
    std::multimap<float, std::wstring>  m_scheduledScripts;
};
