#pragma once
// The type of frames (class "guiframe"): one texture cut into nine patches.
// It answers 'GFRM', then what a sprite group type answers.
//
// Definition keys, after the sprite group type's:
//   texture                       the file name of the texture
//   xvals, yvals                  four expressions each: the texture coordinates of the column (row) cuts
//   scale                         one expression: the size in window units the whole texture would have
//   topdrawmethod, leftdrawmethod, centerdrawmethod | centredrawmethod, rightdrawmethod, bottomdrawmethod
//                                 stretch, tile | tilexy, tilex, tiley (anything else: stretch)
// The expressions are evaluated at every build with the frame as resolver.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIFrame.h"
#include "rv3/gui/RV3EntityGUISpriteGroupType.h"
#include "rv3/types/RV3ExpressionNode.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIFrameType : public RV3EntityGUISpriteGroupType {
public:
    // How a patch fills its area.
    static constexpr int32_t kStretch = 0;
    static constexpr int32_t kTile = 1;
    static constexpr int32_t kTileX = 2;
    static constexpr int32_t kTileY = 3;
    // Indices of the draw methods.
    enum Side { kTop = 0, kLeft, kCentre, kRight, kBottom };

    // Reads the frame keys when a definition is given.
    RV3EntityGUIFrameType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityGUIFrameType() override;

    // A new frame of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override;

    // The draw method of a method name; stretch for a name it does not know.
    static int32_t MethodOf(const std::string& name);

    const std::string& GetTextureName() const { return m_texture; }
    // Expression i (0..3) of the cuts, or null.
    const RV3ExpressionNode* GetXValue(int i) const { return m_xvals[i].get(); }
    const RV3ExpressionNode* GetYValue(int i) const { return m_yvals[i].get(); }
    const RV3ExpressionNode* GetScale() const { return m_scale.get(); }
    int32_t GetDrawMethod(Side side) const { return m_drawMethods[side]; }

private:
    void ReadDefinition(RV3ConfigNode& definition);

    std::string                                       m_texture;
    std::array<std::unique_ptr<RV3ExpressionNode>, 4> m_xvals;
    std::array<std::unique_ptr<RV3ExpressionNode>, 4> m_yvals;
    std::unique_ptr<RV3ExpressionNode>                m_scale;
    std::array<int32_t, 5>                            m_drawMethods{};
};

// Registered under "guiframe".
using RV3EntityGUIFramePrototype = RV3EntityTypePrototypeOf<RV3EntityGUIFrameType>;
