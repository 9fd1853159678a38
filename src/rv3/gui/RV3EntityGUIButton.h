#pragma once
// The clickable widget of the interface. It shows the mesh of its visual
// state (normal, pressed, lit, pressed and lit, disabled) at that state's
// brightness, lights while the pointer is over it, and through the
// interface's pointer binding "GUI" is pressed and clicked. A click may
// latch it (sticky), press it within its option group (the scene un-presses
// the others), run its type's click script and call its owner's callback.
// "Clicked" reads true from a click until the end of the button's next Think.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "rv3/gui/RV3EntityGUIElement.h"
#include "rv3/gui/RV3GUIBinding.h"

class RV3EntityGUIButtonType;
class RV3EntityMesh;

class RV3EntityGUIButton : public RV3EntityGUIElement {
public:
    using ClickCallback = std::function<void(const RV3EntityGUIButton&)>;

    // Visual state: bits pressed and lit, or the value disabled.
    static constexpr uint32_t kPressed = 1;
    static constexpr uint32_t kLit = 2;
    static constexpr uint32_t kDisabled = 4;
    // Entity properties: set pressed, the option group, clicked.
    static constexpr int32_t kPropertyPressed = 1025;
    static constexpr int32_t kPropertyOptionGroup = 1026;
    static constexpr int32_t kPropertyClicked = 1027;

    // Keeps the type, which must outlive the entity, and makes the state
    // meshes its type names; raises the entity manager's error for a
    // reference to a missing type or one that is no mesh.
    explicit RV3EntityGUIButton(RV3EntityBaseType* type);
    // Destroys the meshes, then ends the binding.
    ~RV3EntityGUIButton() override;

    // "Lit", "Clicked" and "OptionGroup" read only; "Pressed" true presses it. Others are the element's.
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override;
    // 1025: SetPressed (answers 0).
    int SetBoolProperty(int32_t id, bool value) override;
    // 1027: clicked.
    int GetBoolProperty(int32_t id, bool& out) override;
    // 1026: the option group.
    int GetStringProperty(int32_t id, std::string& out) override;
    // Readies the meshes, takes the state from the pointer, sets the state's brightness, forgets the click.
    void Think(float frameMs) override;
    // Draws the state's mesh while visible; answers 1.
    int Draw() override;
    // Registers on "GUI", then the element's Init.
    bool Init() override;
    // Disabling sets the disabled state, enabling clears it.
    void SetDisabled(bool disabled) override;

    // The binding's press: focus and the pressed look; true.
    virtual bool OnPress();
    // The click: latching, the option group, "Clicked", the spring back and the click script.
    virtual void OnClick();
    // Whether the pointer is over the button (only then it takes the binding).
    virtual bool IsLit() const;
    // The binding's release: OnClick, then the owner's callback.
    virtual void Click();

    // Replaces what a click calls; an empty callback clears it.
    void SetClickCallback(ClickCallback callback) { m_clickCallback = std::move(callback); }
    // The current state's mesh after the fallbacks, or null; raises for a state above 4.
    RV3EntityMesh* GetStateMesh() const;
    // The current state mesh's aspect ratio; 0 without one.
    float GetMeshAspect() const;
    // Latches or releases the button; pressing one of an option group un-presses the others.
    void SetPressed(bool pressed);

    uint32_t GetState() const { return m_state; }
    bool IsLatched() const { return m_latched; }
    bool IsClicked() const { return m_clicked; }
    RV3EntityGUIButtonType* GetButtonType() const;

protected:
    ClickCallback m_clickCallback;  // the owner's click handler

private:
    // Whether the pointer is over this button and nothing modal holds the input.
    bool IsPointerOver();
    void NotifyOptionGroup();

    std::unique_ptr<RV3EntityMesh>             m_stateMeshes[5];
    uint32_t                                   m_state = 0;
    bool                                       m_latched = false;
    bool                                       m_clicked = false;
    std::unique_ptr<RV3GUIBindingRegistration> m_guiBinding;
};
