#pragma once
// The type of interface buttons (class "guibutton"): the mesh and brightness
// of each of the five visual states (normal, pressed, lit, pressed and lit,
// disabled), whether a click latches the button (sticky), the option group
// in which only one button stays pressed, and a script run on every click.
// It answers 'GBTN', then what an element type answers.
//
// Definition keys, after the element type's, each read from the first child of that name:
//   normalmeshent, pressedmeshent, litmeshent,
//   pressedlitmeshent, disabledmeshent        mesh types: two words (class and type)
//   brightnessnormal (1), brightnesspressed (0.5), brightnesslit (1.3),
//   brightnesspressedlit (0.75), brightnessdisabled (0.5)
//   sticky       flag (false)
//   optiongroup  the group's name
//   clickscript  script text

#include <cstdint>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIElementType.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIButtonType : public RV3EntityGUIElementType {
public:
    static constexpr int kStateCount = 5;

    // Reads the definition (null: no meshes, every key at its default).
    RV3EntityGUIButtonType(RV3EntityHost* app, RV3ConfigNode* definition);

    // A new interface button of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // The mesh type of a visual state (0-4); empty names for none.
    const RV3EntityTypeKey& GetStateMeshEntity(int state) const { return m_stateMeshEntities[state]; }
    // For types made in code.
    void SetStateMeshEntity(int state, const RV3EntityTypeKey& mesh) { m_stateMeshEntities[state] = mesh; }
    float GetBrightness(int state) const { return m_brightness[state]; }
    bool IsSticky() const { return m_sticky; }
    const std::string& GetOptionGroup() const { return m_optionGroup; }
    const std::wstring& GetClickScript() const { return m_clickScript; }

private:
    void ReadDefinition(RV3ConfigNode& definition);

    RV3EntityTypeKey m_stateMeshEntities[kStateCount];
    bool             m_sticky = false;
    std::string      m_optionGroup;
    std::wstring     m_clickScript;
    float            m_brightness[kStateCount] = {1.0f, 0.5f, 1.3f, 0.75f, 0.5f};
};

// Registered under "guibutton".
using RV3EntityGUIButtonPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIButtonType>;
