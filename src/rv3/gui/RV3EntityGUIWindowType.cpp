#include "rv3/gui/RV3EntityGUIWindowType.h"

#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Positions the definition's cursor on the first child of that name.
bool FindFirst(RV3ConfigNode& definition, const char* name) {
    definition.Rewind();
    return definition.FindChild(name) != 0;
}

// One expression from the keyframe's child of that name; none when it is absent.
std::unique_ptr<RV3ExpressionNode> ReadOneExpression(RV3ConfigNode& keyframe, const char* name) {
    std::unique_ptr<RV3ExpressionNode> expression;
    keyframe.Rewind();
    if (keyframe.FindChild(name)) keyframe.GetChildExpressions(&expression, 1);
    return expression;
}

// Two expressions from the keyframe's child "val"; none when it is absent.
RV3ExpressionPair ReadTwoValues(RV3ConfigNode& keyframe) {
    std::unique_ptr<RV3ExpressionNode> values[2];
    keyframe.Rewind();
    if (keyframe.FindChild("val")) keyframe.GetChildExpressions(values, 2);
    return RV3ExpressionPair(std::move(values[0]), std::move(values[1]));
}

}  // namespace

RV3EntityGUIWindowType::RV3EntityGUIWindowType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (!definition) {
        m_size = RV3ExpressionPair(Compile("1"), Compile("1"));
        m_pos = RV3ExpressionPair(Compile("0"), Compile("0"));
        return;
    }
    ReadDefinition(*definition);
    definition->Rewind();
}

RV3EntityGUIWindowType::~RV3EntityGUIWindowType() = default;

std::unique_ptr<RV3EntityBase> RV3EntityGUIWindowType::CreateInstance() {
    return std::make_unique<RV3EntityGUIWindow>(this);
}

int RV3EntityGUIWindowType::CacheResources(bool) { return 1; }

int RV3EntityGUIWindowType::FlushResources() { return 1; }

bool RV3EntityGUIWindowType::IsA(uint32_t classId) const {
    return classId == kRV3ClassWIND || RV3EntityBaseType::IsA(classId);
}

void RV3EntityGUIWindowType::ReadDefinition(RV3ConfigNode& definition) {
    if (FindFirst(definition, "name")) definition.Scan("%s", &m_name);

    std::unique_ptr<RV3ExpressionNode> pair[2];
    if (FindFirst(definition, "size") && definition.GetChildExpressions(pair, 2))
        m_size = RV3ExpressionPair(std::move(pair[0]), std::move(pair[1]));
    else
        m_size = RV3ExpressionPair(Compile("parent.width"), Compile("parent.height"));
    if (FindFirst(definition, "pos") && definition.GetChildExpressions(pair, 2))
        m_pos = RV3ExpressionPair(std::move(pair[0]), std::move(pair[1]));
    else
        m_pos = RV3ExpressionPair(Compile("0"), Compile("0"));

    const struct {
        const char* name;
        bool*       flag;
    } flags[] = {
        {"disabled", &m_disabled},
        {"bottommost", &m_bottommost},
        {"autodestruct", &m_autoDestruct},
    };
    for (const auto& entry : flags)
        if (FindFirst(definition, entry.name)) definition.Scan("%b", entry.flag);

    bool autoPlay = false;
    if (FindFirst(definition, "autoplay") && definition.Scan("%b", &autoPlay))
        m_autoPlay = autoPlay ? kAutoPlayOn : kAutoPlayOff;
    if (FindFirst(definition, "loop")) definition.Scan("%b", &m_loop);

    ReadKeyframes(definition);
    ReadScheduledScripts(definition);
}

void RV3EntityGUIWindowType::ReadKeyframes(RV3ConfigNode& definition) {
    definition.Rewind();
    while (definition.FindChild("keyframealpha")) {
        RV3ConfigNode& keyframe = *definition.CurrentChild();
        AlphaKeyframe record;
        record.time = ReadOneExpression(keyframe, "time");
        record.value = ReadOneExpression(keyframe, "val");
        m_alphaKeyframes.push_back(std::move(record));
    }
    const struct {
        const char*                  name;
        std::vector<VectorKeyframe>* keyframes;
    } vectorKeys[] = {
        {"keyframepos", &m_posKeyframes},
        {"keyframesize", &m_sizeKeyframes},
    };
    for (const auto& entry : vectorKeys) {
        definition.Rewind();
        while (definition.FindChild(entry.name)) {
            RV3ConfigNode& keyframe = *definition.CurrentChild();
            VectorKeyframe record;
            record.time = ReadOneExpression(keyframe, "time");
            record.value = ReadTwoValues(keyframe);
            entry.keyframes->push_back(std::move(record));
        }
    }
}

void RV3EntityGUIWindowType::ReadScheduledScripts(RV3ConfigNode& definition) {
    definition.Rewind();
    while (definition.FindChild("scheduledscript")) {
        RV3ConfigNode& script = *definition.CurrentChild();
        ScheduledScript record;
        if (script.ValueCount() > 0) script.GetValues(&record.text, RV3ValueWideString, 4, 1);
        std::string timeText;
        script.Rewind();
        if (script.FindChild("time")) script.CurrentChild()->GetValues(&timeText, RV3ValueString, 4, 1);
        script.Rewind();
        record.time = Compile(timeText);
        m_scheduledScripts.push_back(std::move(record));
    }
}

std::unique_ptr<RV3ExpressionNode> RV3EntityGUIWindowType::Compile(const std::string& text) const {
    RV3ExpressionManager* expressions = m_app ? m_app->GetExpressionManager() : nullptr;
    return expressions ? expressions->CompileExpression(text) : nullptr;
}
