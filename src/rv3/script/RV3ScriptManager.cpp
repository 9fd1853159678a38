#include "rv3/script/RV3ScriptManager.h"

#include <memory>

RV3ScriptManager::RV3ScriptManager(RV3App* app) : m_app(app) {}

RV3ScriptManager::~RV3ScriptManager() = default;

RV3Script* RV3ScriptManager::CreateScript(const std::wstring&, const std::wstring& name) {
    auto script = std::make_unique<RV3Script>(this, name);
    RV3Script* created = script.get();
    m_scripts.PushBack(script.release());
    return created;
}
