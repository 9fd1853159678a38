/*
 * Switches the application's debug mode first and then logs the confirmation, taken from the
 * language table rather than written here.
 */
#include "rv3/script/RV3ScriptCommandDebug.h"

#include <ostream>

#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

// Indexes into the kLanguageRV3 table: they must stay in step with its entries, 43 being shown for
// off and 44 for on.
constexpr uint32_t kDebugOffEntry = 43;
constexpr uint32_t kDebugOnEntry = 44;

}  // namespace

int RV3ScriptCommandDebug::Execute(float, float, RV3Script* script) {
    script->GetManager()->GetApp()->SetDebug(on ? 1 : 0);
    script->Log() << LanguageEntryText(GetLanguage(kLanguageRV3).GetString(on ? kDebugOnEntry : kDebugOffEntry))
                  << std::endl;
    return kDone;
}

bool RV3ScriptCommandDebug::MayRunFromSavedGame() const { return true; }
