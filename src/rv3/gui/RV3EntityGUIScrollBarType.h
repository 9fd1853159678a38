#pragma once
// The base of the scroll-bar types. It answers 'GSCR', then what an element
// type answers; the vertical and horizontal types add their own class ids.
//
// Definition keys, after the element type's: twelve entity references, each
// a class and a type name or an inline definition with a "class" child:
//   troughnormal troughpressed troughlit troughpressedlit troughdisabled   frames ('GFRM')
//   thumbnormal thumbpressed thumblit thumbpressedlit thumbdisabled        frames ('GFRM')
//   advance recede                                                         buttons ('GBTN')

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/RV3EntityGUIScrollBar.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIScrollBarType : public RV3EntityGUIElementType {
public:
    // The attribute names of the references, troughs by state, thumbs by state, advance, recede.
    static const char* const kReferenceNames[12];

    // Reads the references when a definition is given.
    RV3EntityGUIScrollBarType(RV3EntityHost* app, RV3ConfigNode* definition);

    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGSCR || RV3EntityGUIElementType::IsA(classId);
    }
    // The frames' and buttons' types.
    void ListContainedTypes(std::vector<RV3ContainedType>& parts) const override;

    const RV3EntityTypeKey& GetTrough(int state) const { return m_references[state]; }
    const RV3EntityTypeKey& GetThumb(int state) const { return m_references[5 + state]; }
    const RV3EntityTypeKey& GetAdvance() const { return m_references[10]; }
    const RV3EntityTypeKey& GetRecede() const { return m_references[11]; }
    // Reference i in the order of kReferenceNames.
    const RV3EntityTypeKey& GetReference(int i) const { return m_references[i]; }

private:
    std::array<RV3EntityTypeKey, 12> m_references;
};
