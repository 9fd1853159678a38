#pragma once
// The type of sprite groups (class "guispritegroup"): elements that draw any
// number of quads in one call per pass. It answers 'GSPG', then what an
// element type answers.
//
// Definition key, after the element type's:
//   usecolour  flag (false): the vertices carry each quad's colour

#include <cstdint>
#include <memory>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUISpriteGroup.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUISpriteGroupType : public RV3EntityGUIElementType {
public:
    // Reads "usecolour" when a definition is given.
    RV3EntityGUISpriteGroupType(RV3EntityHost* app, RV3ConfigNode* definition);

    // A new sprite group of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    bool GetUseColour() const { return m_useColour; }
    // For a type made in code rather than read.
    void SetUseColour(bool useColour) { m_useColour = useColour; }

private:
    bool m_useColour = false;
};

// Registered under "guispritegroup".
using RV3EntityGUISpriteGroupPrototype = RV3EntityTypePrototypeOf<RV3EntityGUISpriteGroupType>;
