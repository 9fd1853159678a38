#include "game/session/KVGame.h"

#include <memory>

#include "platform/DebugOutput.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/types/RV3PropertySerializer.h"
#include "rv3/types/RV3XMLChildIterator.h"

template class RV3BoundSerializerBase<KVGame::GamePhase>;
template class RV3BoundSerializerEnum<KVGame::GamePhase>;
template class RV3BoundSerializer<KVGame::GamePhase>;
template class RV3BoundSerializerBase<KVGame::Difficulty>;
template class RV3BoundSerializerEnum<KVGame::Difficulty>;
template class RV3BoundSerializer<KVGame::Difficulty>;
template class RV3BoundSerializerBase<KVGame::RecruitmentRate>;
template class RV3BoundSerializerEnum<KVGame::RecruitmentRate>;
template class RV3BoundSerializer<KVGame::RecruitmentRate>;
template class RV3BoundSerializerBase<KVGame::FoodProduction>;
template class RV3BoundSerializerEnum<KVGame::FoodProduction>;
template class RV3BoundSerializer<KVGame::FoodProduction>;
template class RV3BoundSerializerBase<KVGame::SelectGroup>;

namespace {

struct MessageKeyField {
    const wchar_t* element;
    uint32_t       slot;
};

// In the order the saved game holds them.
constexpr MessageKeyField kMessageKeyFields[] = {
    {L"buildcatapulterror", KVGame::kBuildCatapultErrorSlot},
    {L"buildtriremeerror", KVGame::kBuildTriremeErrorSlot},
    {L"buildphalangiteerror", KVGame::kBuildPhalangiteErrorSlot},
    {L"boundarymsg", KVGame::kBoundaryMessageSlot},
};

// A message slot as a text property whose default is the empty key: an
// unset slot writes nothing, and an absent element clears the slot.
RV3BoundSerializer<std::string> BindMessageKey(KVGame& game, uint32_t slot) {
    auto getter = [slot](const KVGame& owner) { return owner.GetMessageKey(slot); };
    auto setter = [slot](KVGame& owner, const std::string& keyName) { owner.SetMessageKey(slot, keyName); };
    return RV3Serializer<std::string>()
        .SetDefault(std::make_unique<std::string>())
        .BindProperty(MakePropertySerializer<std::string>(&game, getter, setter));
}

}  // namespace

KVGame::KVGame() = default;

KVGame::~KVGame() = default;

KVEntityFaction* KVGame::GetFaction(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= m_factions.size()) return nullptr;
    return m_factions[static_cast<size_t>(index)];
}

void KVGame::RegisterCmdObject(const CmdObjectRef& object) { m_cmdObjects.push_back(object); }

KVGame::CmdObjectRef KVGame::FindCmdObject(uint32_t id) const {
    for (const CmdObjectRef& object : m_cmdObjects)
        if (object.IsValid() && object->GetID() == id) return object;
    return CmdObjectRef();
}

std::string KVGame::GetMessageKey(uint32_t slot) const {
    const auto found = m_messageSlots.find(slot);
    if (found == m_messageSlots.end()) return std::string();
    return GetLanguage(kLanguageKV).GetName(found->second);
}

void KVGame::SetMessageKey(uint32_t slot, const std::string& keyName) {
    if (keyName.empty()) {
        m_messageSlots.erase(slot);
        return;
    }
    m_messageSlots[slot] = GetLanguage(kLanguageKV).GetIndex(keyName);
}

void KVGame::WriteSessionOptions(RV3XMLTree& scenario) {
    MakeBoundSerializer(&m_difficulty, Difficulty::Normal).WriteElementNotify(L"difficulty", scenario);
    MakeBoundSerializer(&m_recruitmentRate, RecruitmentRate::Normal).WriteElementNotify(L"recruitment", scenario);
    MakeBoundSerializer(&m_foodProduction, FoodProduction::Normal).WriteElementNotify(L"foodproduction", scenario);
    MakeBoundSerializer(&m_gamePhase, GamePhase::Game).WriteElementNotify(L"gamephase", scenario);
}

void KVGame::ReadSessionOptions(const RV3XMLTree& scenario) {
    MakeBoundSerializer(&m_difficulty, Difficulty::Normal).ReadElementNotify(L"difficulty", scenario);
    MakeBoundSerializer(&m_recruitmentRate, RecruitmentRate::Normal).ReadElementNotify(L"recruitment", scenario);
    MakeBoundSerializer(&m_foodProduction, FoodProduction::Normal).ReadElementNotify(L"foodproduction", scenario);
    MakeBoundSerializer(&m_gamePhase, GamePhase::Game).ReadElementNotify(L"gamephase", scenario);
}

void KVGame::WriteMessageKeys(RV3XMLTree& scenario) {
    for (const MessageKeyField& field : kMessageKeyFields)
        BindMessageKey(*this, field.slot).WriteElementNotify(field.element, scenario);
}

void KVGame::ReadMessageKeys(const RV3XMLTree& scenario) {
    for (const MessageKeyField& field : kMessageKeyFields)
        BindMessageKey(*this, field.slot).ReadElementNotify(field.element, scenario);
}

void KVGame::WriteQuickSelectGroups(RV3XMLTree& scenario) {
    for (uint32_t slot = 0; slot < kSelectGroupCount; ++slot) {
        SelectGroup& group = m_selectGroups[slot];
        bool live = false;
        for (const CmdObjectRef& member : group.members) live = live || member.IsValid();
        if (!live) continue;
        RV3Serializer<SelectGroup>(this, slot).Bind(&group).WriteElementNotify(L"quickselect", scenario);
    }
}

// The slot comes from the file, so it is checked before it picks a group.
void KVGame::ReadQuickSelectGroups(const RV3XMLTree& scenario) {
    for (RV3XMLChildIterator it(L"quickselect", scenario); !it.AtEnd(); it.Next()) {
        const RV3XMLTree& element = *it.Current().AsTree();
        uint32_t slot = 0;
        MakeBoundSerializer(&slot).ReadAttributeNotify(L"slot", element);
        if (slot >= kSelectGroupCount) {
            plat::DebugOutput("Quick select group in slot " + std::to_string(slot) + " skipped: slots run from 0 to 9.\n");
            continue;
        }
        RV3Serializer<SelectGroup>(this, slot).Bind(&m_selectGroups[slot]).ReadXMLNotify(element);
    }
}

// Members whose object is gone are left out: they have no ID to write.
void RV3BoundSerializer<KVGame::SelectGroup>::WriteXML(RV3XMLTree& tree) {
    uint32_t slot = GetSerializer().GetSlot();
    MakeBoundSerializer(&slot).WriteAttributeNotify(L"slot", tree);
    for (const KVGame::CmdObjectRef& member : m_value->members) {
        if (!member.IsValid()) continue;
        uint32_t id = member->GetID();
        MakeBoundSerializer(&id).WriteElementNotify(L"obj", tree);
    }
}

void RV3BoundSerializer<KVGame::SelectGroup>::ReadXML(const RV3XMLTree& tree) {
    for (RV3XMLChildIterator it(L"obj", tree); !it.AtEnd(); it.Next()) {
        uint32_t id = 0;
        MakeBoundSerializer(&id).ReadXMLNotify(*it.Current().AsTree());
        KVGame::CmdObjectRef object = GetSerializer().GetGame()->FindCmdObject(id);
        if (!object.IsValid())
            RV3_THROW(RV3Exception, FormatWString(L"Error loading quick select object (%u).", id), "KVGame");
        m_value->members.push_back(object);
    }
}
