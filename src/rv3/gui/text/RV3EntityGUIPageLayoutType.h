#pragma once
// The type of page layout elements: rich-text pages (class "guipage"). It
// answers 'GPLO', then what an element type answers.
//
// Definition keys, after the element type's (the first child of each name):
//   text              refused: the type is not made ("string" replaced it)
//   string            the name of a language string: every page's first text
//   font              the default style (its pixel size comes from emsize)
//   emsize            one expression (1): the pixel size as a part of the screen height
//   wrap              flag (true): word wrapping
//   scale             the bars' thickness in interface units (1)
//   vertbar, horzbar  entity references of the scroll bars (both or neither show)
//   vertbarmode, horzbarmode   "normal", "alwayson" or "alwaysoff", exactly
//   vertbarleft       flag (false): the vertical bar on the left
//   padding           four expressions in ems: left, top, bottom, right
//   scroll            flag (true): keys and wheel scroll the page
//   firstlinecorrect  flag (false)

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypeKey.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIElementType.h"
#include "rv3/gui/text/RV3EntityGUIPageLayout.h"
#include "rv3/gui/text/RV3Font.h"
#include "rv3/types/RV3ExpressionNode.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIPageLayoutType : public RV3EntityGUIElementType {
public:
    // When a bar shows.
    static constexpr int32_t kBarNormal = 0;
    static constexpr int32_t kBarAlwaysOn = 1;
    static constexpr int32_t kBarAlwaysOff = 2;
    // Padding expressions in file order.
    enum Padding { kPadLeft = 0, kPadTop, kPadBottom, kPadRight };

    // Reads the page keys when a definition is given; raises for "text" and an unknown bar mode.
    RV3EntityGUIPageLayoutType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityGUIPageLayoutType() override;

    // A new page of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    bool IsA(uint32_t classId) const override {
        return classId == kRV3ClassGPLO || RV3EntityGUIElementType::IsA(classId);
    }
    // The two scroll bars' types.
    void ListContainedTypes(std::vector<RV3ContainedType>& parts) const override;

    // Settings for types built in code (the text input's).
    void SetWrap(bool wrap) { m_wrap = wrap; }
    void SetFirstLineCorrect(bool correct) { m_firstLineCorrect = correct; }
    RV3Font& GetFont() { return m_font; }
    void SetEmSizeExpression(std::unique_ptr<RV3ExpressionNode> expression) { m_emSize = std::move(expression); }
    // Takes the expression of one padding side (null: 0).
    void SetPadding(Padding side, std::unique_ptr<RV3ExpressionNode> expression) {
        m_padding[side] = std::move(expression);
    }

    const std::string& GetString() const { return m_string; }
    const RV3Font& GetFont() const { return m_font; }
    const RV3ExpressionNode* GetEmSize() const { return m_emSize.get(); }
    const RV3ExpressionNode* GetPadding(Padding side) const { return m_padding[side].get(); }
    bool GetWrap() const { return m_wrap; }
    float GetScale() const { return m_scale; }
    const RV3EntityTypeKey& GetVertBar() const { return m_vertBar; }
    const RV3EntityTypeKey& GetHorzBar() const { return m_horzBar; }
    int32_t GetVertBarMode() const { return m_vertBarMode; }
    int32_t GetHorzBarMode() const { return m_horzBarMode; }
    bool GetVertBarLeft() const { return m_vertBarLeft; }
    bool GetScroll() const { return m_scroll; }
    bool GetFirstLineCorrect() const { return m_firstLineCorrect; }

private:
    void ReadDefinition(RV3ConfigNode& definition);

    std::string                                       m_string;
    RV3Font                                           m_font;
    std::unique_ptr<RV3ExpressionNode>                m_emSize;
    bool                                              m_wrap = true;
    float                                             m_scale = 1.0f;
    RV3EntityTypeKey                                  m_vertBar;
    RV3EntityTypeKey                                  m_horzBar;
    int32_t                                           m_vertBarMode = kBarNormal;
    int32_t                                           m_horzBarMode = kBarNormal;
    bool                                              m_vertBarLeft = false;
    std::array<std::unique_ptr<RV3ExpressionNode>, 4> m_padding;
    bool                                              m_scroll = true;
    bool                                              m_firstLineCorrect = false;
};

// Registered under "guipage".
using RV3EntityGUIPageLayoutPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIPageLayoutType>;
