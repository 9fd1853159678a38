#include "rv3/types/RV3ElementTrail.h"

#include <sstream>
#include <typeinfo>
#include <vector>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLDataAny.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The trail open on this thread, innermost; readers on other threads keep their own.
thread_local RV3ElementTrail* t_open = nullptr;

std::wstring StepOf(const RV3XMLTree& element) {
    std::wstring step = element.GetName();
    if (const RV3XMLDataAny* name = element.FindAttribute(L"name"))
        step += L"[@name=\"" + std::wstring(name->GetString().Get()) + L"\"]";
    return step;
}

std::wstring PathOf(const RV3XMLTree& element) {
    std::vector<const RV3XMLTree*> chain;
    for (const RV3XMLTree* at = &element; at; at = at->GetParent()) chain.push_back(at);
    std::wstring path;
    for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
        if (!path.empty()) path += L'/';
        path += StepOf(**at);
    }
    return path;
}

std::wstring ValueOf(const RV3XMLTree& element) {
    std::wstring value;
    bool markup = false;
    for (const RV3XMLElement* child : element.GetChildren()) {
        if (const RV3XMLDataAny* data = child->AsDataAny()) {
            value += data->GetString().Get();
        } else if (child->AsTree()) {
            markup = true;
            break;
        }
    }
    if (markup) {
        std::ostringstream text;
        for (const RV3XMLElement* child : element.GetChildren()) child->Write(text);
        value = ToWide(text.str());
    }
    if (value.size() > RV3ElementTrail::kMaxValueLength) {
        value.resize(RV3ElementTrail::kMaxValueLength);
        value += L"...";
    }
    return value;
}

// The failures of reading a value: the engine's errors and failed conversions.
bool IsValueError(const std::exception& error) {
    return dynamic_cast<const RV3Exception*>(&error) || dynamic_cast<const std::bad_cast*>(&error);
}

}  // namespace

RV3ElementTrail::RV3ElementTrail() : m_outer(t_open) { t_open = this; }

RV3ElementTrail::~RV3ElementTrail() { t_open = m_outer; }

void RV3ElementTrail::Note(const RV3XMLTree& element) noexcept {
    RV3ElementTrail* trail = t_open;
    if (!trail) return;
    const std::exception_ptr error = std::current_exception();
    // A later element of the same error is one the noted one lies in.
    if (trail->m_error && trail->m_error == error) return;
    try {
        trail->m_path = PathOf(element);
        trail->m_value = ValueOf(element);
        trail->m_error = error;
    } catch (...) {
        trail->m_error = nullptr;
    }
}

void RV3ElementTrail::NoteLast(const RV3XMLTree& parent, const std::wstring& name) noexcept {
    const RV3XMLTree* last = nullptr;
    for (const RV3XMLElement* child : parent.GetChildren())
        if (const RV3XMLTree* element = child->AsTree(); element && element->GetName() == name) last = element;
    Note(last ? *last : parent);
}

void RV3ElementTrail::RaiseNamed(const std::exception& error) {
    if (!m_error || m_error != std::current_exception() || !IsValueError(error)) return;
    std::wstring reason;
    if (const auto* value = dynamic_cast<const RV3ValueException*>(&error))
        reason = value->Reason();  // the value is named already; the engine's text speaks of its classes
    else if (const auto* engine = dynamic_cast<const RV3Exception*>(&error))
        reason = engine->WideMessage();
    else
        reason = ToWide(error.what());
    RV3_THROW(RV3Exception, L"Bad value '" + m_value + L"' in element '" + m_path + L"': " + reason,
              "Types\\RV3ElementTrail");
}
