// The "addpressureplate" command: the plate its line makes, written back the
// same, and handed to the game's plate manager over the game's path regions.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../ScriptCommandFixture.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPressurePlateDynamic.h"
#include "game/nav/KVPressurePlateManager.h"
#include "game/nav/KVPressurePlateStatic.h"
#include "game/scripts/KVScriptCommandAddPressurePlate.h"
#include "game/scripts/KVScriptCommands.h"
#include "game/session/KVGame.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptManager.h"

namespace {

using scriptstest::Raised;

// Counts the steps it hears; a clone counts into the same tally.
class CountingCallback : public KVPressurePlateCallback {
public:
    explicit CountingCallback(int& steps) : steps(steps) {}
    bool IsActive() const override { return true; }
    void OnStep(const KVPressurePlateEvent&) override { ++steps; }
    std::unique_ptr<KVPressurePlateCallback> Clone(KVPressurePlate&) const override {
        return std::make_unique<CountingCallback>(steps);
    }

    int& steps;
};

std::string DescribePlate(const KVPressurePlate& plate) {
    std::ostringstream out;
    if (const auto* follower = dynamic_cast<const KVPressurePlateDynamic*>(&plate)) {
        out << "dynamic " << plate.GetName() << " tag=" << follower->GetUnitTag() << " r=" << follower->GetRadius();
    } else if (const auto* fixed = dynamic_cast<const KVPressurePlateStatic*>(&plate)) {
        out << "static " << plate.GetName() << " regions=";
        for (uint32_t id : fixed->GetRegions()) out << id << ',';
        out << " city=" << fixed->GetCity() << " origin=" << fixed->GetOrigin().x << ',' << fixed->GetOrigin().y
            << " r=" << fixed->GetRadius();
    }
    return out.str();
}

const char kRebinding[] = "Rebinding a pressure plate more than once.  This is probably an error in a script.";

// Four path regions, 1 to 4, registered with the game.
class scriptAddPressurePlate : public scriptstest::ScriptCommandTest {
protected:
    scriptAddPressurePlate() {
        for (int32_t id = 1; id <= 4; ++id)
            regions.push_back(&host.game->GetRegionIndex().AddPathRegion(std::make_unique<KVPathRegion>(nullptr, id)));
    }

    std::unique_ptr<KVScriptCommandAddPressurePlate> ReadCommand(RV3ScriptManager& scripts, const std::wstring& line) {
        std::unique_ptr<RV3ScriptCommand> command = scripts.CreateCommand(line);
        auto* added = dynamic_cast<KVScriptCommandAddPressurePlate*>(command.get());
        if (!added) return nullptr;
        command.release();
        return std::unique_ptr<KVScriptCommandAddPressurePlate>(added);
    }

    std::vector<KVPathRegion*> regions;  // the game's
};

}  // namespace

// The command line decides the kind by "-unittag" anywhere; the name is the first token the
// options leave; a following plate made by a script has the radius 6 unless given one, as its saved
// form does. Written out, the line reads back the same plate.
TEST_F(scriptAddPressurePlate, ReadsEitherKindFromItsLine) {
    struct Case {
        const wchar_t* line;
        const char*    plate;
    };
    const Case cases[] = {
        {L"addpressureplate -region 1 gate -region 3", "static gate regions=1,3, city= origin=0,0 r=inf"},
        {L"addpressureplate -origin 5 6 ring -radius 3 -city Tarsa", "static ring regions= city=Tarsa origin=5,6 r=3"},
        {L"addpressureplate camp -unittag scout", "dynamic camp tag=scout r=6"},
        {L"addpressureplate -unittag scout -radius 6 camp", "dynamic camp tag=scout r=6"},
        {L"addpressureplate -radius 4 -unittag scout camp", "dynamic camp tag=scout r=4"},
        {L"addpressureplate -unittag -region camp", "dynamic camp tag=-region r=6"},
    };
    for (const Case& c : cases) {
        auto command = ReadCommand(Scripts(), c.line);
        ASSERT_TRUE(command && command->plate) << ToUTF8(c.line);
        EXPECT_EQ(DescribePlate(*command->plate), c.plate);
        std::wstring line = L"addpressureplate";
        RV3Serializer<KVScriptCommandAddPressurePlate>().Bind(command.get()).WriteParamNotify(line);
        auto again = ReadCommand(Scripts(), line);
        ASSERT_TRUE(again && again->plate) << ToUTF8(line);
        EXPECT_EQ(DescribePlate(*again->plate), c.plate) << ToUTF8(line);
    }
    for (const wchar_t* line : {L"addpressureplate -region 1", L"addpressureplate -unittag scout"})
        EXPECT_NE(Raised([&] { CreateCommand(line); }), "<nothing raised>") << ToUTF8(line);
}

TEST_F(scriptAddPressurePlate, HandsThePlateToTheGame) {
    RV3Script*              script = CreateScript(L"", L"quest");
    KVPressurePlateManager& plates = host.game->GetPressurePlateManager();
    int                     steps = 0;
    plates.GetHandle("gate").GetPlate()->AddCallback(std::make_unique<CountingCallback>(steps));

    auto command = ReadCommand(Scripts(), L"addpressureplate -region 2 gate");
    EXPECT_EQ(command->Execute(0, 0, script), RV3ScriptCommand::kDone);
    ASSERT_TRUE(plates.GetHandle("gate").IsBound());
    // The command keeps no plate once it ran: it has no line to write back.
    EXPECT_EQ(command->plate, nullptr);
    std::wstring written = L"addpressureplate";
    EXPECT_EQ(Raised([&] { RV3Serializer<KVScriptCommandAddPressurePlate>().Bind(command.get()).WriteParamNotify(written); }),
              "Unknown pressure plate type!");
    EXPECT_EQ(regions[1]->GetPressurePlates(), std::vector<KVPressurePlate*>{plates.GetHandle("gate").GetPlate()});
    EXPECT_EQ(plates.GetHandle("gate").GetPlate()->Callbacks().Size(), 1u);
    // Binding and set-up errors leave the command for the script to catch.
    EXPECT_EQ(Raised([&] { ReadCommand(Scripts(), L"addpressureplate -region 3 gate")->Execute(0, 0, script); }),
              kRebinding);
    EXPECT_EQ(Raised([&] { ReadCommand(Scripts(), L"addpressureplate -region 99 far")->Execute(0, 0, script); }),
              "Path finding region 99 does not exist while initializing the pressure plate manager.");

    // An application without a game has nowhere to put the plate.
    RV3App bare;
    RegisterScriptCommands(bare.GetScriptManager());
    RV3Script* lone = bare.GetScriptManager().CreateScript(L"", L"lone");
    EXPECT_EQ(ReadCommand(bare.GetScriptManager(), L"addpressureplate -region 2 gate")->Execute(0, 0, lone),
              RV3ScriptCommand::kFailed);
}
