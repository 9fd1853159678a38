#pragma once
// An interface button. So far it holds what its owner gives it to call on a
// click; its states, meshes and the click itself come with the button.

#include <functional>
#include <utility>

#include "rv3/gui/RV3EntityGUIElement.h"

class RV3EntityGUIButton : public RV3EntityGUIElement {
public:
    using ClickCallback = std::function<void(const RV3EntityGUIButton&)>;

    // Keeps the type, which must outlive the entity.
    explicit RV3EntityGUIButton(RV3EntityBaseType* type) : RV3EntityGUIElement(type) {}

    // Replaces what a click calls; an empty callback clears it.
    void SetClickCallback(ClickCallback callback) { m_clickCallback = std::move(callback); }

protected:
    ClickCallback m_clickCallback;  // the owner's click handler
};
