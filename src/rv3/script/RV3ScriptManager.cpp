#include "rv3/script/RV3ScriptManager.h"

RV3ScriptManager::RV3ScriptManager(RV3App* app) : m_app(app) {}

RV3ScriptManager::~RV3ScriptManager() = default;
