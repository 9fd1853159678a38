// The brigade's name, as the panel, the tooltips, the messages and the AI's reports show it: the
// first rule that matches its state and home.
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "rv3/core/RV3Language.h"

namespace {
namespace brigadename {

using Subclass = KVBrigadeType::Subclass;
using Captive  = KVBrigade::BrigadeCaptiveState;

// The module number passed along with each text number and each text argument.
const auto kModule = static_cast<int32_t>(kLanguageKV);

// Name texts of the game's table.
constexpr int32_t kNameDummy = 4222;
constexpr int32_t kNameRouting = 5000;
constexpr int32_t kNameSlave = 5208;
constexpr int32_t kNameRebel = 4970;
constexpr int32_t kNameWorker = 3646;
constexpr int32_t kNameServesCaptor = 3590;
constexpr int32_t kNameAllied = 3584;
constexpr int32_t kNameHomeCity = 3593;
// The first of consecutive rank texts; the home city number is added to it, so 2 gives text 4949.
constexpr int32_t kFirstRankText = 4947;
constexpr uint32_t kTypeNameField = 59;
constexpr uint32_t kGroupNameField = 57;

}  // namespace brigadename
}  // namespace

std::wstring KVBrigade::GetDisplayName() const { return BuildDisplayName().Expand(); }

// Refills the member m_displayName and returns a reference to it. The next call overwrites the
// contents, so a caller that wants to keep the name must copy or expand it.
const RV3MacroString& KVBrigade::BuildDisplayName() const {
    using namespace brigadename;
    RV3MacroString& name = m_displayName;
    const uint32_t article = m_brigadeType ? m_brigadeType->GetBuildValues().article : 0;
    const int32_t typeText = ArticleText(article, kTypeNameField);
    const auto plain = [&](int32_t text) -> const RV3MacroString& {
        name.SetStringRef(text, kModule);
        return name;
    };
    // The order decides: a routing brigade shows the routing text even if it has a name of its
    // own, and an own name hides the slave and rebel texts.
    if (m_dummy) return plain(kNameDummy);
    if (IsRoutingOrSurrendered()) return plain(kNameRouting);
    if (m_name != 0) return plain(m_name);
    if (m_captiveState == Captive::Slave) return plain(kNameSlave);
    if (m_captiveState == Captive::Rebel) return plain(kNameRebel);

    const KVCmdObject* home = m_home.Get();
    const bool cityHome = home && home->IsKindOf(kTypeCity);
    // Dereferences the home without a check, so it may be called only when cityHome is true.
    const auto withHome = [&](int32_t text, bool group, bool rank) -> const RV3MacroString& {
        name.SetStringRef(text, kModule);
        name.SetArgument(L"%CITY%", home->GetDisplayName());
        if (group) name.SetTextArgument(L"%GROUP%", ArticleText(article, kGroupNameField), kModule);
        name.SetTextArgument(L"%TYPE%", typeText, kModule);
        if (rank) name.SetTextArgument(L"%RANK%", kFirstRankText + m_supply.homecitynumber, kModule);
        return name;
    };
    if (IsOfSubclass(Subclass::Worker) && cityHome) return withHome(kNameWorker, true, false);
    // Leaves early without a city home, which makes both withHome calls below valid.
    if (IsOfSubclass(Subclass::Caravan) || IsOfSubclass(Subclass::Migrant) || !cityHome) return plain(typeText);
    const bool allied = IsHeldByAlly();
    // True for a brigade with a captor faction whose type is not built for captors, unless an ally
    // holds it.
    const bool servesCaptor =
        GetCaptorFaction() >= 0 && m_brigadeType && !m_brigadeType->GetBuildValues().buildForCaptor && !allied;
    if (servesCaptor) return withHome(kNameServesCaptor, false, true);
    return withHome(allied ? kNameAllied : kNameHomeCity, true, true);
}
