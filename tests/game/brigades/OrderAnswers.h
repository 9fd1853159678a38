#pragma once
// What a test brigade answers the orders where they call on the movement update, the AI and the
// experience that come with other work: each call is counted or recorded, and the answers are
// fields the test sets. Group links and formation fitting are the brigade's own.

#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"

template <class Base>
struct OrderAnswers : Base {
    template <class... Args>
    explicit OrderAnswers(RV3App* app, Args... args) : KVWorldObject(app), Base(app, args...) {}

    // The widths the formation is laid out to are recorded; the brigade's own layout runs unless
    // the test turns it off.
    void UpdateFormation(float width) override {
        formationWidths.push_back(width);
        if (realFormationUpdate) Base::UpdateFormation(width);
    }
    void UpdateMoveTarget() override { ++moveTargetUpdates; }
    void AwardDefeatXP(float xp) override { defeatXp.push_back(xp); }
    void MakeRoutGoal(const typename Base::BrigadeRef& routing, const KVCmdObject::Ref&) override {
        routGoals.push_back(routing.Get());
    }
    std::wstring GetDisplayName() const override { return displayName; }
    void UpdateUnitUpkeep(float days) override { upkeepDays.push_back(days); }
    // The brigade's own rout copy and return home run when the test asks for them.
    typename Base::BrigadeRef CreateRoutBrigade() override {
        ++routCopies;
        return realRoutCopy ? Base::CreateRoutBrigade() : routCopy;
    }
    void ReturnHome() override {
        ++homeReturns;
        if (realReturnHome) Base::ReturnHome();
    }

    void SetCampedForTest(bool camped) { this->m_orders.camped = camped; }
    bool IsCampedForTest() const { return this->m_orders.camped; }
    float GetHomeRouteDayForTest() const { return this->m_homeRouteDay; }
    void AddTargetContact(const KVCmdObject::Ref& object, float day) { this->m_targets[object->GetID()] = {object, day}; }
    void AddAttackerContact(const KVCmdObject::Ref& object, float day) {
        this->m_attackers[object->GetID()] = {object, day};
    }

    std::vector<float>        formationWidths;
    bool                      realFormationUpdate = true;
    int                       moveTargetUpdates = 0;
    std::vector<float>        defeatXp;
    std::vector<KVBrigade*>   routGoals;
    std::wstring              displayName = L"brigade";
    std::vector<float>        upkeepDays;
    int                       routCopies = 0;
    typename Base::BrigadeRef routCopy;
    int                       homeReturns = 0;
    bool                      realRoutCopy = false;
    bool                      realReturnHome = false;
};
