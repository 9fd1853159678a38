#pragma once
// What a test brigade answers the orders where they call on the group, formation and movement
// update, the AI and the experience that come with other work: each call is counted or recorded,
// and the answers are fields the test sets.

#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"

template <class Base>
struct OrderAnswers : Base {
    template <class... Args>
    explicit OrderAnswers(RV3App* app, Args... args) : KVWorldObject(app), Base(app, args...) {}

    // The group, formation and movement updates are the brigade's own; the calls are recorded.
    void UpdateFormation(float width) override {
        formationWidths.push_back(width);
        Base::UpdateFormation(width);
    }
    void UpdateMoveTarget() override {
        ++moveTargetUpdates;
        Base::UpdateMoveTarget();
    }
    void SnapGroupToFormation() override {
        ++snaps;
        Base::SnapGroupToFormation();
    }
    void DetachFromGroup(float& shift, bool adjust, bool layer1) override {
        detaches.push_back({adjust, layer1});
        Base::DetachFromGroup(shift, adjust, layer1);
    }
    void DisbandGroup(int32_t layer, std::vector<KVBrigade*>& out, bool reissue) override {
        groupDisbands.push_back({layer, reissue});
        Base::DisbandGroup(layer, out, reissue);
    }
    void LeaveTaskForce() override { ++taskForceLeaves; }
    void AwardDefeatXP(float xp) override { defeatXp.push_back(xp); }
    void MakeRoutGoal(const typename Base::BrigadeRef& routing, const KVCmdObject::Ref&) override {
        routGoals.push_back(routing.Get());
    }
    KVCmdObject::Ref GetRallyObject() const override { return {}; }
    std::wstring GetDisplayName() const override { return displayName; }
    void UpdateUnitUpkeep(float days) override { upkeepDays.push_back(days); }
    typename Base::BrigadeRef CreateRoutBrigade() override {
        ++routCopies;
        return routCopy;
    }
    void ReturnHome() override { ++homeReturns; }

    void SetCampedForTest(bool camped) { this->m_camped = camped; }
    bool IsCampedForTest() const { return this->m_camped; }
    float GetHomeRouteDayForTest() const { return this->m_homeRouteDay; }
    void AddTargetContact(const KVCmdObject::Ref& object, float day) { this->m_targets[object->GetID()] = {object, day}; }
    void AddAttackerContact(const KVCmdObject::Ref& object, float day) {
        this->m_attackers[object->GetID()] = {object, day};
    }

    struct Detach {
        bool adjust = false;
        bool layer1 = false;
    };
    struct GroupDisband {
        int32_t layer = 0;
        bool    reissue = false;
    };
    std::vector<float>        formationWidths;
    int                       moveTargetUpdates = 0;
    int                       snaps = 0;
    std::vector<Detach>       detaches;
    std::vector<GroupDisband> groupDisbands;
    int                       taskForceLeaves = 0;
    std::vector<float>        defeatXp;
    std::vector<KVBrigade*>   routGoals;
    std::wstring              displayName = L"brigade";
    std::vector<float>        upkeepDays;
    int                       routCopies = 0;
    typename Base::BrigadeRef routCopy;
    int                       homeReturns = 0;
};
