#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "rv3/gui/RV3EntityGUIWindow.h"
#include "rv3/gui/RV3EntityGUIWindowType.h"
#include "rv3/gui/RV3GUIHost.h"
#include "rv3/types/RV3ExpressionNode.h"

namespace {

// The name the script manager gives every script a window schedules.
const std::wstring kScheduledScriptName = L"Unnamed script";

// Defaults of a window whose type is no window type: every expression missing.
const RV3ExpressionPair kNoExpressions;

const RV3ExpressionNode* PairComponent(const RV3ExpressionPair& pair, int axis) {
    return axis == 0 ? pair.first.get() : pair.second.get();
}

float& VectorComponent(RV3Vector& vector, int axis) { return axis == 0 ? vector.x : vector.y; }

}  // namespace

bool RV3EntityGUIWindow::Init() {
    UpdateLayout();
    const RV3EntityGUIWindowType::AutoPlay autoPlay =
        m_windowType ? m_windowType->GetAutoPlay() : RV3EntityGUIWindowType::kAutoPlayNotGiven;
    if (autoPlay == RV3EntityGUIWindowType::kAutoPlayNotGiven)
        m_playing = GetParent() && GetParent()->m_playing;
    else
        m_playing = autoPlay == RV3EntityGUIWindowType::kAutoPlayOn;

    // Keys of an earlier Init go: their times may have been evaluated differently then.
    m_alphaKeys.clear();
    m_posKeys.clear();
    m_sizeKeys.clear();
    m_scheduledScripts.clear();
    if (m_windowType) {
        // A time that is no number (0 / 0 in a definition) cannot be ordered: its key is left out.
        for (const auto& keyframe : m_windowType->GetAlphaKeyframes()) {
            const float time = EvaluateWithSelf(keyframe.time.get());
            if (!std::isnan(time)) m_alphaKeys.insert_or_assign(time, EvaluateWithSelf(keyframe.value.get()));
        }
        const struct {
            const std::vector<RV3EntityGUIWindowType::VectorKeyframe>& keyframes;
            VectorKeys&                                                 keys;
        } vectorKeys[] = {{m_windowType->GetPosKeyframes(), m_posKeys}, {m_windowType->GetSizeKeyframes(), m_sizeKeys}};
        for (const auto& entry : vectorKeys) {
            for (const auto& keyframe : entry.keyframes) {
                const float time = EvaluateWithSelf(keyframe.time.get());
                if (!std::isnan(time)) entry.keys.insert_or_assign(time, keyframe.value);
            }
        }
        for (const auto& script : m_windowType->GetScheduledScripts()) {
            const float time = EvaluateWithSelf(script.time.get());
            if (!std::isnan(time)) m_scheduledScripts.emplace(time, script.text);
        }
    }
    m_animationTime = 0.0f;
    m_clockStarted = false;
    return true;
}

void RV3EntityGUIWindow::AdvanceClock(float frameMs) {
    if (!m_playing) return;
    const float previous = m_animationTime;
    m_animationTime += frameMs;
    if (!(m_animationTime > previous)) return;
    // A script runs once per pass of the clock over its time: a time on the
    // boundary of two frames belongs to the frame that ends there. Only the
    // first advance after Init takes its start time too, so a script at 0 runs.
    const auto first = m_clockStarted ? m_scheduledScripts.upper_bound(previous) : m_scheduledScripts.lower_bound(previous);
    const auto last = m_scheduledScripts.upper_bound(m_animationTime);
    m_clockStarted = true;
    if (first == last) return;
    // Copied first: starting a script may reach back into this window.
    std::vector<std::wstring> due;
    for (auto script = first; script != last; ++script) due.push_back(script->second);
    RV3GUIHost* host = GetHost();
    if (!host) return;
    for (const std::wstring& text : due) host->CreateScript(text, kScheduledScriptName);
}

void RV3EntityGUIWindow::ApplyKeyframes() {
    InterpolateScalar(m_colour[3], m_animationTime, m_alphaKeys, 1.0f);
    RV3Vector size = m_size;
    InterpolateVector(size, m_animationTime, m_sizeKeys, LayoutExpressions(false), 3);
    SetSize(size.x, size.y);
    RV3Vector pos = m_pos;
    InterpolateVector(pos, m_animationTime, m_posKeys, LayoutExpressions(true), 3);
    SetPos(pos.x, pos.y);
}

void RV3EntityGUIWindow::StepFade(float frameMs) {
    if (m_fadeRate == 0.0f) return;
    SetAlpha(std::clamp(GetAlpha() + m_fadeRate * frameMs, 0.0f, 1.0f));
}

void RV3EntityGUIWindow::AutoDestruct() {
    if (!m_windowType || !m_windowType->IsAutoDestruct() || !IsAnimationDone()) return;
    if (m_windowType->IsLooping())
        Init();
    else
        Close();
}

void RV3EntityGUIWindow::FadeIn(float ms) {
    if (ms <= 0.0f) {
        // No time to fade in: there at once, rather than a rate that divides by zero.
        SetAlpha(1.0f);
        m_fadeRate = 0.0f;
        return;
    }
    m_fadeRate = (1.0f - GetAlpha()) / ms;
}

void RV3EntityGUIWindow::FadeOut(float ms) {
    if (ms <= 0.0f) {
        SetAlpha(0.0f);
        m_fadeRate = 0.0f;
        return;
    }
    m_fadeRate = (0.0f - GetAlpha()) / ms;
}

float RV3EntityGUIWindow::GetFadeRate() const { return m_fadeRate; }

void RV3EntityGUIWindow::SetFadeRate(float rate) { m_fadeRate = rate; }

void RV3EntityGUIWindow::SetAnimationTime(float ms) {
    m_animationTime = ms;
    for (const auto& child : GetChildren()) child->SetAnimationTime(ms);
}

void RV3EntityGUIWindow::SetAnimationPlaying(bool play, bool recursive) {
    m_playing = play;
    if (!recursive) return;
    for (const auto& child : GetChildren()) child->SetAnimationPlaying(play, true);
}

bool RV3EntityGUIWindow::IsAnimationDone() const {
    const float lastTimes[] = {
        m_alphaKeys.empty() ? -kUnset : m_alphaKeys.rbegin()->first,
        m_posKeys.empty() ? -kUnset : m_posKeys.rbegin()->first,
        m_sizeKeys.empty() ? -kUnset : m_sizeKeys.rbegin()->first,
    };
    return std::all_of(std::begin(lastTimes), std::end(lastTimes),
                       [this](float last) { return m_animationTime > last; });
}

void RV3EntityGUIWindow::InterpolateScalar(float& out, float t, const ScalarKeys& keys, float defaultValue) {
    if (keys.empty()) return;
    const auto next = keys.lower_bound(t);
    if (next == keys.end()) {
        out = keys.rbegin()->second;
        return;
    }
    const bool beforeFirst = next == keys.begin();
    const float previousTime = beforeFirst ? 0.0f : std::prev(next)->first;
    const float previousValue = beforeFirst ? defaultValue : std::prev(next)->second;
    const float span = next->first - previousTime;
    out = span == 0.0f ? previousValue : previousValue + (next->second - previousValue) * (t - previousTime) / span;
}

void RV3EntityGUIWindow::InterpolateVector(RV3Vector& out, float t, const VectorKeys& keys,
                                           const RV3ExpressionPair& defaults, int components) {
    if (keys.empty()) return;
    const auto next = keys.lower_bound(t);
    for (int axis = 0; axis < 2; ++axis) {
        if ((components & (1 << axis)) == 0) continue;
        float& component = VectorComponent(out, axis);
        if (next == keys.end()) {
            component = EvaluateWithSelf(PairComponent(keys.rbegin()->second, axis));
            continue;
        }
        const bool beforeFirst = next == keys.begin();
        const float previousTime = beforeFirst ? 0.0f : std::prev(next)->first;
        const float previousValue =
            EvaluateWithSelf(PairComponent(beforeFirst ? defaults : std::prev(next)->second, axis));
        const float span = next->first - previousTime;
        if (span == 0.0f) {
            component = previousValue;
            continue;
        }
        const float nextValue = EvaluateWithSelf(PairComponent(next->second, axis));
        component = previousValue + (nextValue - previousValue) * (t - previousTime) / span;
    }
}

const RV3ExpressionPair& RV3EntityGUIWindow::LayoutExpressions(bool position) const {
    if (!m_windowType) return kNoExpressions;
    return position ? m_windowType->GetPosExpressions() : m_windowType->GetSizeExpressions();
}

float RV3EntityGUIWindow::EvaluateWithSelf(const RV3ExpressionNode* expression) {
    return expression ? expression->Evaluate(this, nullptr) : 0.0f;
}
