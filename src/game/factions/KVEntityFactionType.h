#pragma once
// A faction's definition. Declared here is the interface colour that
// objects of the faction take; the definition's other keys, its loader and
// its portrait sprite come with the factions.

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/xml/RV3Color.h"

class KVEntityFactionType : public RV3EntityBaseType {
public:
    KVEntityFactionType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~KVEntityFactionType() override;

    // "guicolour": the faction's colour on the interface; transparent black when not given.
    const RV3Color& GetGuiColour() const { return m_guiColour; }

protected:
    RV3Color m_guiColour{0.0f, 0.0f, 0.0f, 0.0f};
};
