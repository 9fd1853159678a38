#pragma once
// A scene: a window built from the element list of its type (menu pages,
// dialogs, message boxes, the console, the game's full-screen scenes). It
// creates the elements as its children when it is initialised and keeps
// each child's entry, so it can place them again when its size changes; it
// closes itself when one of its default buttons (OK, Cancel, Yes, No) was
// clicked, draws its screen part and then its interface, keeps the option
// groups of its buttons exclusive and swaps its "BackgroundFrame" and
// "BackgroundFrameDisabled" children as it gains and loses the focus.

#include <string>
#include <unordered_map>

#include "rv3/gui/RV3EntityGUIWindow.h"

class RV3EntityGUIButton;
class RV3EntityGUISceneType;
struct RV3GUIElementLayout;

class RV3EntityGUIScene : public RV3EntityGUIWindow {
public:
    // Entity properties of buttons the scene reads and writes for option groups.
    static constexpr int32_t kPropertyPressed = 1025;
    static constexpr int32_t kPropertyOptionGroup = 1026;

    // Keeps the type, which must outlive the scene.
    explicit RV3EntityGUIScene(RV3EntityBaseType* type);
    // Releases the screen resource; the children go with the window.
    ~RV3EntityGUIScene() override;

    // Closes on a clicked default button, then thinks as a window.
    void Think(float frameMs) override;
    // DrawScreen, then DrawGUI unless the interface is hidden; answers 1.
    int Draw() override;
    // The window's Init, then the elements (once) and the "Title" child.
    // Raises when an element cannot be created or initialised.
    bool Init() override;
    // Unsets every child's layout, places each element from its own entry and lets each child resolve the rest.
    void RecomputeLayout() override;
    // The scene's own screen, or null: it does not ask its parent.
    RV3ScreenResource* GetScreenResource() override;
    // A new size places the elements again; the current one does nothing.
    void SetSize(float width, float height) override;
    // Only a tangible scene takes the pointer, over its whole rectangle.
    bool ContainsPoint(const RV3Vector& local) const override;
    // Not done while any child is left.
    bool IsAnimationDone() const override;
    // Swaps the background frames; gaining the focus also raises the scene,
    // and losing it takes back a raise not yet made.
    void SetFocused(bool focused) override;

    // Drops the scene's screen; 1.
    virtual bool ReleaseScreenResource();
    // The scene's 3-D view, under its interface; a plain scene has none.
    virtual void DrawScreen() {}
    // The visible children with identity matrices, then (at the top of a tree) the pointer.
    virtual void DrawGUI();
    // Places the children named by the entries of that name again; 1.
    virtual bool LayoutElement(const std::string& name);
    // Places every element child from its own entry again; 1.
    virtual bool LayoutElements();
    // Un-presses the other children of the button's option group.
    virtual void OnOptionButtonPressed(RV3EntityGUIButton* button);
    // Whether the direct child of that name reads true as "Clicked" (or "Lit").
    virtual bool IsElementClicked(const std::string& name);
    virtual bool IsElementLit(const std::string& name);

    RV3EntityGUIWindow* GetTitleElement() const { return m_titleElement; }
    const std::wstring& GetTitleText() const { return m_titleText; }
    // The type as a scene type, or null.
    const RV3EntityGUISceneType* GetSceneType() const;

    // A removed child's entry is forgotten before the child goes.
    Position EraseChild(Position position) override;

protected:
    // Derived scenes draw into a screen of their own; the scene holds one reference.
    void SetScreenResource(RV3ScreenResource* screen);
    void SetTitleText(const std::wstring& text) { m_titleText = text; }

private:
    void CreateElements();
    bool ReadChildFlag(const std::string& name, int32_t scope);

    RV3EntityGUIWindow*                                     m_titleElement = nullptr;  // a child
    RV3ScreenResource*                                      m_screenResource = nullptr;
    std::wstring                                            m_titleText;
    std::unordered_map<const RV3EntityGUIWindow*, const RV3GUIElementLayout*> m_elementLayoutOf;  // entries of the type
};
