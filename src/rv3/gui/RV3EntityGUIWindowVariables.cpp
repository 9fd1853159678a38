#include <string>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionNode.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

// Reads a window variable of type T (of value kind Kind) into the caller's
// storage, or converts the caller's value to T first and then stores it, so
// a value that does not convert changes nothing.
template <class T, int32_t Kind, class Read, class Write>
bool ReadOrWrite(void* value, int32_t kind, bool write, Read read, Write store) {
    if (!write) {
        const T current = read();
        return ParseTypedXMLValue(value, kind, &current, Kind);
    }
    T converted{};
    if (!ParseTypedXMLValue(&converted, Kind, value, kind)) return false;
    store(converted);
    return true;
}

}  // namespace

bool RV3EntityGUIWindow::ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) {
    if (!var || !value) return false;
    const RV3ExpressionVar* rest = var->GetMember();
    switch (var->GetScopeId()) {
    case RV3ExpressionManager::Scene:
        RV3_THROW(RV3Exception,
                  std::string("Programmer error: RV3ExprettionManager::Scene is deprecated.  Consider "
                              "RV3ExpressionManager::Parent, RV3ExpressionManager::Root, or RV3ExpressionManager::Self"),
                  "GUI\\RV3EntityGUIWindow");
    case RV3ExpressionManager::Parent:
        if (GetParent()) return GetParent()->ResolveVariable(rest, value, kind, write);
        return RV3EntityBase::ResolveVariable(var, value, kind, write);
    case RV3ExpressionManager::Root:
        return GetRoot()->ResolveVariable(rest, value, kind, write);
    case RV3ExpressionManager::Controls:
    case RV3ExpressionManager::Elements: {
        RV3EntityGUIWindow* child = rest ? FindChild(rest->GetName(), kRV3ClassUNKN, false) : nullptr;
        return child && child->ResolveVariable(rest->GetMember(), value, kind, write);
    }
    case RV3ExpressionManager::Dialogs:
        return false;
    default:
        return ResolveWindowProperty(*var, value, kind, write);
    }
}

bool RV3EntityGUIWindow::ResolveWindowProperty(const RV3ExpressionVar& var, void* value, int32_t kind, bool write) {
    using W = RV3EntityGUIWindow;
    using V = const RV3ExpressionVar*;
    // Number variables: how each is read (given the rest of its chain) and written.
    struct NumberVariable {
        int32_t scope;
        float (*read)(W&, V);
        void (*write)(W&, float);
    };
    static const NumberVariable kNumbers[] = {
        {RV3ExpressionManager::Aspect, [](W& w, V) { return w.m_size.x / w.m_size.y; },
         [](W& w, float v) { w.SetSize(w.m_size.y * v, w.m_size.y); }},
        {RV3ExpressionManager::Width,
         [](W& w, V rest) { return rest ? w.KeyframedAt(rest->GetName(), false, 0) : w.m_size.x; },
         [](W& w, float v) { w.SetSize(v, w.m_size.y); }},
        {RV3ExpressionManager::Height,
         [](W& w, V rest) { return rest ? w.KeyframedAt(rest->GetName(), false, 1) : w.m_size.y; },
         [](W& w, float v) { w.SetSize(w.m_size.x, v); }},
        {RV3ExpressionManager::PosX,
         [](W& w, V rest) { return rest ? w.KeyframedAt(rest->GetName(), true, 0) : w.m_pos.x; },
         [](W& w, float v) { w.SetPos(v, w.m_pos.y); }},
        {RV3ExpressionManager::PosY,
         [](W& w, V rest) { return rest ? w.KeyframedAt(rest->GetName(), true, 1) : w.m_pos.y; },
         [](W& w, float v) { w.SetPos(w.m_pos.x, v); }},
        {RV3ExpressionManager::Angle, [](W& w, V) { return w.m_rotation; }, [](W& w, float v) { w.SetRotation(v); }},
        {RV3ExpressionManager::Alpha, [](W& w, V) { return w.GetAlpha(); }, [](W& w, float v) { w.SetAlpha(v); }},
    };
    struct FlagVariable {
        int32_t scope;
        bool (*read)(W&);
        void (*write)(W&, bool);
    };
    static const FlagVariable kFlags[] = {
        {RV3ExpressionManager::Disabled, [](W& w) { return w.IsDisabled(); }, [](W& w, bool v) { w.SetDisabled(v); }},
        {RV3ExpressionManager::Visible, [](W& w) { return w.IsVisible(); }, [](W& w, bool v) { w.SetVisible(v); }},
    };

    const int32_t scope = var.GetScopeId();
    for (const NumberVariable& entry : kNumbers) {
        if (entry.scope != scope) continue;
        return ReadOrWrite<float, RV3ValueFloat>(
            value, kind, write, [&] { return entry.read(*this, var.GetMember()); },
            [&](float v) { entry.write(*this, v); });
    }
    for (const FlagVariable& entry : kFlags) {
        if (entry.scope != scope) continue;
        return ReadOrWrite<bool, RV3ValueBool>(
            value, kind, write, [&] { return entry.read(*this); }, [&](bool v) { entry.write(*this, v); });
    }
    if (scope == RV3ExpressionManager::Name)
        return ReadOrWrite<std::string, RV3ValueString>(
            value, kind, write, [&] { return m_name; }, [&](const std::string& v) { m_name = v; });
    return RV3EntityBase::ResolveVariable(&var, value, kind, write);
}

float RV3EntityGUIWindow::KeyframedAt(const std::string& timeText, bool position, int axis) {
    RV3EntityHost* app = GetEntityHost();
    RV3ExpressionManager* expressions = app ? app->GetExpressionManager() : nullptr;
    const std::unique_ptr<RV3ExpressionNode> time = expressions ? expressions->CompileExpression(timeText) : nullptr;
    RV3Vector sample = position ? m_pos : m_size;
    InterpolateVector(sample, EvaluateWithSelf(time.get()), position ? m_posKeys : m_sizeKeys,
                      LayoutExpressions(position), 1 << axis);
    return axis == 0 ? sample.x : sample.y;
}
