#pragma once
// The type of interface windows (class "guiwindow"); every other window type
// derives from it and reads these keys first. It holds a window's layout as
// expressions over its parent (size and position), its flags, and its
// keyframe animation: alpha, position and size keys and scripts scheduled on
// the animation clock. Windows evaluate all of it, with themselves as the
// variable resolver, when they are initialised and as they think.
//
// Definition keys, each read from the first child of that name:
//   name                   the window's name
//   size, pos              two expressions each; without them the window
//                          fills its parent at (0, 0)
//   disabled, bottommost,
//   autoDestruct, loop     flags
//   autoPlay               flag; when absent, a window plays when its parent does
// and, every child of the name in file order:
//   keyframeAlpha          children time (one expression), val (one expression)
//   keyframePos,
//   keyframeSize           children time (one expression), val (two expressions)
//   scheduledScript        its own text is the script; child time (one expression)
// A missing expression counts as 0 wherever it is evaluated.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/types/RV3ExpressionPair.h"

class RV3EntityHost;
class RV3ConfigNode;

class RV3EntityGUIWindowType : public RV3EntityBaseType {
public:
    // autoPlay as the definition gives it.
    enum AutoPlay : int32_t { kAutoPlayNotGiven = 0, kAutoPlayOn = 1, kAutoPlayOff = 2 };

    struct AlphaKeyframe {
        std::unique_ptr<RV3ExpressionNode> time;
        std::unique_ptr<RV3ExpressionNode> value;
    };
    struct VectorKeyframe {
        std::unique_ptr<RV3ExpressionNode> time;
        RV3ExpressionPair                  value;
    };
    struct ScheduledScript {
        std::unique_ptr<RV3ExpressionNode> time;
        std::wstring                       text;
    };

    // Reads the definition (null: a type made in code, 1 by 1 at (0, 0)).
    // Raises the configuration reader's RV3Exception when a layout or
    // keyframe child holds fewer expressions than it needs.
    RV3EntityGUIWindowType(RV3EntityHost* app, RV3ConfigNode* definition);
    ~RV3EntityGUIWindowType() override;

    // A new window of this type.
    std::unique_ptr<RV3EntityBase> CreateInstance() override;
    // A plain window has no resources: both do nothing and answer 1.
    int CacheResources(bool force) override;
    int FlushResources() override;
    bool IsA(uint32_t classId) const override;

    const RV3ExpressionPair& GetSizeExpressions() const { return m_size; }
    const RV3ExpressionPair& GetPosExpressions() const { return m_pos; }
    bool IsDisabled() const { return m_disabled; }
    bool IsAutoDestruct() const { return m_autoDestruct; }
    bool IsBottommost() const { return m_bottommost; }
    AutoPlay GetAutoPlay() const { return m_autoPlay; }
    const std::string& GetName() const { return m_name; }
    bool IsLooping() const { return m_loop; }
    const std::vector<AlphaKeyframe>& GetAlphaKeyframes() const { return m_alphaKeyframes; }
    const std::vector<VectorKeyframe>& GetPosKeyframes() const { return m_posKeyframes; }
    const std::vector<VectorKeyframe>& GetSizeKeyframes() const { return m_sizeKeyframes; }
    const std::vector<ScheduledScript>& GetScheduledScripts() const { return m_scheduledScripts; }

private:
    void ReadDefinition(RV3ConfigNode& definition);
    void ReadKeyframes(RV3ConfigNode& definition);
    void ReadScheduledScripts(RV3ConfigNode& definition);
    // The expression compiled from text, or null without an expression manager.
    std::unique_ptr<RV3ExpressionNode> Compile(const std::string& text) const;

    RV3ExpressionPair            m_size;
    RV3ExpressionPair            m_pos;
    bool                         m_disabled = false;
    bool                         m_autoDestruct = false;
    bool                         m_bottommost = false;
    AutoPlay                     m_autoPlay = kAutoPlayNotGiven;
    std::string                  m_name;
    bool                         m_loop = false;
    std::vector<AlphaKeyframe>   m_alphaKeyframes;
    std::vector<VectorKeyframe>  m_posKeyframes;
    std::vector<VectorKeyframe>  m_sizeKeyframes;
    std::vector<ScheduledScript> m_scheduledScripts;
};

// Registered under "guiwindow".
using RV3EntityGUIWindowPrototype = RV3EntityTypePrototypeOf<RV3EntityGUIWindowType>;
