// groupplot: draws where a group's formation slots put its brigades, for
// formation authors, without running the game.
//
//   groupplot FILE
//
// FILE holds one setting a line ('#' starts a comment):
//   position X Y        the leader's position (required)
//   facing X Y          the leader's facing (required, not zero; made unit length)
//   goal X Y            the leader's goal (default: its position)
//   drag X1 Y1 X2 Y2    a straight drag line for the leader
//   units N             units in each brigade, 1 to 200 (default 6)
// Coordinates lie within 10,000 of the origin.
//
// The group is a dummy leader and three rows of three brigades, A B C in
// front, D E F and G H I behind, each in a line formation, the rows centred
// and stacked 0.5 apart. For the slot kinds 0 (current), 2 (group target)
// and 3 (preview, placed at the goal along the facing) it prints the map
// points of every unit place as a grid of letters, north (+y) up, '+'
// marking the leader's anchor, '#' places of more than one brigade.
// A bad file exits 1 with the reason.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GroupPlotInput.h"
#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVFormationBox.h"
#include "game/brigades/KVFormations.h"
#include "game/scenes/KVInterfaceEvents.h"
#include "game/session/KVGame.h"
#include "rv3/2d/RV3LineSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/entities/RV3ConfigNode.h"

namespace {

constexpr int kRows = 3, kPerRow = 3;
constexpr float kRowGap = 0.5f;
constexpr int kMaxColumns = 100, kMaxLines = 50;

using Settings = GroupPlotSettings;

// A brigade of the plot: it stands, answers the interface's questions with
// nothing and lets the plot set its record.
class PlotBrigade : public KVBrigade {
public:
    explicit PlotBrigade(RV3App* app) : KVWorldObject(app), KVBrigade(app) {}

    void Stand(const RV3Vector& pos, const RV3Vector& dir, const RV3Vector& goal, const RV3Vector& goalFacing) {
        m_pos = pos;
        m_dir = dir;
        m_goal = goal;
        m_goalFacing = goalFacing;
    }
    void Drag(std::unique_ptr<RV3PathSegment> line) { m_dragPath = std::move(line); }
    void Arrive() { m_group.arrived = true; }

    bool IsIdle() const override { return true; }
    uint32_t GetPortraitIndex() const override { return 0; }
    float GetFootprintRadius() const override { return 1.0f; }
    void GetTargetPoint(RV3Vector& out, int32_t) const override { out = m_goal; }
    float GetSpeed() const override { return 0.0f; }
    bool IsInCombat(float) const override { return false; }
    float GetMoveSpeed() const override { return 0.0f; }
    bool IsRunning() const override { return false; }
    void GetPosition2D(RV3Vector& out) const override { out = m_pos; }
    void GetDirection(RV3Vector& out) const override { out = m_dir; }
    void GetMoveTarget(RV3Vector& out) const override { out = m_goal; }
    void GetGroupPosition(RV3Vector& out) const override { out = m_pos; }
    int MoveTo(const RV3Vector&) override { return 0; }
    bool CanMove() const override { return false; }
    float GetTurnCost(const RV3Vector&) const override { return 0.0f; }
    bool IsWaterUnit() const override { return false; }
    int32_t GetMoveStyle() const override { return 0; }
    bool RequiresPathSearch(float) const override { return false; }
    void AddPressurePlate(KVPressurePlate*) override {}
    void AddDynamicPressurePlate(KVPressurePlateDynamic*) override {}
    void SetPathRegion(KVPathRegion*) override {}
    std::wstring GetDisplayName() const override { return std::wstring(); }
};

// The group in the game: the dummy leader first, then A to I.
class PlotGroup {
public:
    explicit PlotGroup(const Settings& settings) : m_game(MakeGame(m_app)) {
        RV3ConfigNode root(nullptr, std::string(), 0);
        const std::string text = "<entity><class>formation</class><type>line</type></entity>";
        root.ParseText(text.c_str(), text.size());
        m_line = std::make_unique<KVEntityFormationBoxType>(nullptr, root.Children().front().get());

        PlotBrigade& leader = Add(1);
        leader.SetDummy(true);
        leader.Stand(settings.position, settings.facing, settings.goal, settings.facing);
        if (settings.hasDrag) {
            auto line = std::make_unique<RV3LineSegment>();
            line->SetPoints(settings.dragFrom.x, settings.dragFrom.y, settings.dragTo.x, settings.dragTo.y);
            leader.Drag(std::move(line));
        }
        float front = 0.0f;
        KVBrigade* ahead = &leader;
        for (int row = 0; row < kRows; ++row) {
            float depth = 0.0f;
            KVBrigade* left = nullptr;
            for (int i = 0; i < kPerRow; ++i) {
                PlotBrigade& b = Add(static_cast<uint32_t>(2 + row * kPerRow + i));
                b.Arrive();
                KVBrigadeGroupLinks& links = b.GetGroupLinks();
                links.SetFormation(KVBrigade::FormationSlotGroupTarget, m_line->CreateFormation(settings.units));
                links.SetSlotOffset(KVBrigade::FormationSlotGroupTarget, RV3Vector(0.0f, front));
                depth = std::max(depth, links.GetFormation(KVBrigade::FormationSlotGroupTarget)->GetLength());
                const KVBrigadeGroupLinks::BrigadeRef ref = KVBrigadeGroupLinks::TrackedRef(&b);
                if (left)
                    left->GetGroupLinks().SetLink(3, 0, ref);
                else
                    ahead->GetGroupLinks().SetLink(2, 0, ref);
                left = &b;
            }
            ahead = left->GetRowHead(0);
            ahead->CentreRow(0);
            front -= depth + kRowGap;
        }
        for (KVBrigade* b = leader.GetFollower(0); b; b = b->GetFollower(0)) {
            KVBrigadeGroupLinks& links = b->GetGroupLinks();
            links.CopyFormation(KVBrigade::FormationSlotPreview, KVBrigade::FormationSlotGroupTarget);
            links.SetSlotOffset(KVBrigade::FormationSlotPreview, links.GetSlotOffset(KVBrigade::FormationSlotGroupTarget));
        }
    }
    KVBrigade& Leader() { return static_cast<KVBrigade&>(*m_brigades.begin()); }

private:
    static KVGame& MakeGame(RV3App& app) {
        auto owned = std::make_unique<KVGame>(&app);
        KVGame& game = *owned;
        game.SetWorldEvents(std::make_unique<KVInterfaceEvents>(game, game, game));
        app.AdoptGame(std::move(owned));
        return game;
    }
    PlotBrigade& Add(uint32_t id) {
        auto* brigade = new PlotBrigade(&m_app);
        brigade->SetID(id);
        KVCmdObject::Ref ref(m_brigades.PushBack(brigade));
        m_game.RegisterCmdObject(ref);
        return *brigade;
    }

    RV3App                                    m_app;
    KVGame&                                   m_game;
    std::unique_ptr<KVEntityFormationBoxType> m_line;
    // After the formation type: the brigades' formations go first.
    RV3PtrList<KVCmdObject>                   m_brigades;
};

struct Mark {
    RV3Vector point;
    char      letter;
};

std::vector<Mark> SlotMarks(KVBrigade& leader, int32_t kind, const Settings& settings) {
    std::vector<Mark> marks;
    const RV3Vector* origin = kind == KVBrigade::FormationSlotPreview ? &settings.goal : nullptr;
    const RV3Vector* facing = kind == KVBrigade::FormationSlotPreview ? &settings.facing : nullptr;
    marks.push_back({leader.GetFormationPosition(kind, 0, 0.0f, 0.0f, origin, facing), '+'});
    char letter = 'A';
    for (KVBrigade* b = leader.GetFollower(0); b; b = b->GetFollower(0), ++letter) {
        const KVEntityFormation* formation = b->GetGroupLinks().GetFormation(KVBrigade::FormationSlotGroupTarget);
        for (const KVEntityFormation::FormationPos& place : formation->GetPositions())
            marks.push_back({b->GetFormationPosition(kind, 0, place.offset.y, place.offset.x, origin, facing), letter});
    }
    return marks;
}

void PrintGrid(const std::vector<Mark>& marks) {
    float minX = marks.front().point.x, maxX = minX, minY = marks.front().point.y, maxY = minY;
    for (const Mark& m : marks) {
        minX = std::min(minX, m.point.x);
        maxX = std::max(maxX, m.point.x);
        minY = std::min(minY, m.point.y);
        maxY = std::max(maxY, m.point.y);
    }
    // A character is 0.4 across and 0.5 tall, coarser when the group would not fit.
    const float cell = std::max({0.4f, (maxX - minX) / (kMaxColumns - 1), (maxY - minY) / (kMaxLines - 1) * 0.8f});
    const int columns = static_cast<int>(std::lround((maxX - minX) / cell)) + 1;
    const int lines = static_cast<int>(std::lround((maxY - minY) / (cell * 1.25f))) + 1;
    std::vector<std::string> grid(static_cast<std::size_t>(lines), std::string(static_cast<std::size_t>(columns), '.'));
    for (const Mark& m : marks) {
        const int c = static_cast<int>(std::lround((m.point.x - minX) / cell));
        const int l = static_cast<int>(std::lround((maxY - m.point.y) / (cell * 1.25f)));
        char& at = grid[static_cast<std::size_t>(std::clamp(l, 0, lines - 1))][static_cast<std::size_t>(std::clamp(c, 0, columns - 1))];
        if (at == '.' || at == m.letter || m.letter == '+')
            at = m.letter;
        else if (at != '+')
            at = '#';
    }
    std::printf("x %.2f to %.2f, y %.2f to %.2f, %.2f a column\n", minX, maxX, minY, maxY, cell);
    for (const std::string& line : grid) std::printf("%s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: groupplot FILE\n");
        return 2;
    }
    try {
        std::ifstream file(argv[1]);
        if (!file) throw std::runtime_error(std::string("cannot read ") + argv[1]);
        const Settings settings = ReadGroupPlotSettings(file);
        PlotGroup group(settings);
        const std::array<std::pair<int32_t, const char*>, 3> kinds = {
            {{KVBrigade::FormationSlotCurrent, "current"},
             {KVBrigade::FormationSlotGroupTarget, "group target"},
             {KVBrigade::FormationSlotPreview, "preview"}}};
        for (const auto& [kind, name] : kinds) {
            std::printf("kind %d (%s): ", kind, name);
            PrintGrid(SlotMarks(group.Leader(), kind, settings));
        }
    } catch (const RV3Exception& e) {
        std::fprintf(stderr, "groupplot: %s\n", e.NarrowMessage().c_str());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "groupplot: %s\n", e.what());
        return 1;
    }
    return 0;
}
