#pragma once
// The type of scenes (class "guiscene"): the windows that build their
// children from a list of elements, close on their default buttons and draw
// a screen part under their interface. It answers 'SCNE', then what a
// window type answers.
//
// Definition keys, after the window type's, each read from the first child of that name:
//   usemouse, usekeys              input flags for derived scenes (values 1 and 2)
//   cursorent                      cursor type for derived scenes: two words
//   cursoroffset                   two floats, for derived scenes
//   okbutton, cancelbutton,
//   yesbutton, nobutton            the names of the children whose click closes the scene
//   tangible                       flag (true): the scene's rectangle takes the pointer
// and every "guielement" child (RV3GUIElementLayout.h), kept by depth,
// highest first, equal depths in file order.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3GUIElementLayout.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUISceneType : public RV3EntityGUIWindowType {
public:
    static constexpr int32_t kUseMouse = 1;
    static constexpr int32_t kUseKeys = 2;
    using ElementLayouts = std::vector<std::unique_ptr<RV3GUIElementLayout>>;

    // Reads the definition (null: no elements, every key at its default).
    RV3EntityGUISceneType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityGUISceneType() override;

    // A new scene of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // The elements' types keep their own resources: both do nothing and answer 1.
    int CacheResources(bool flushFirst) override;
    int FlushResources() override;
    bool IsA(uint32_t classId) const override;
    // The elements' types, each a window.
    void ListContainedTypes(std::vector<RV3ContainedType>& parts) const override;

    // The first element entry of that name, or null.
    const RV3GUIElementLayout* FindElementLayout(const std::string& name) const;

    const ElementLayouts& GetElementLayouts() const { return m_elementLayouts; }
    int32_t GetInputFlags() const { return m_inputFlags; }
    const RV3EntityTypeKey& GetCursorEntity() const { return m_cursorEntity; }
    const float* GetCursorOffset() const { return m_cursorOffset; }
    // OK, Cancel, Yes and No, in the order a scene checks them.
    const std::string* GetDefaultButtonNames() const { return m_defaultButtonNames; }
    bool IsTangible() const { return m_tangible; }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    void ReadElements(RV3ConfigNode& definition);

    int32_t          m_inputFlags = 0;
    RV3EntityTypeKey m_cursorEntity;
    float            m_cursorOffset[2] = {0.0f, 0.0f};
    std::string      m_defaultButtonNames[4];
    bool             m_tangible = true;
    ElementLayouts   m_elementLayouts;
};

// Registered under "guiscene".
using RV3EntityGUIScenePrototype = RV3EntityTypePrototypeOf<RV3EntityGUISceneType>;
