// The unit-mode step's shaders by settings, and its walk over the types:
// one unit, building or brigade type per call, the others passed over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EntityMarkup.h"
#include "game/app/settings/KVSettings.h"
#include "game/session/UnitModeLoadItem.h"
#include "platform/DebugOutput.h"
#include "rv3/app/RV3App.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/entities/RV3EntityTypePrototype.h"
#include "rv3/types/RV3ExpressionManager.h"

namespace {

using Names = std::vector<std::string>;

// Each case sets the settings and compares whole lists, so the order of the shader names counts as
// well as their presence. With everything off one unit shader and one building shader still
// remain.
TEST(UnitModeLoadStep, TheShadersFollowTheSettings) {
    struct Case {
        const char* name;
        float       lodDistance;
        bool        shadowMap, reflections, refractions, shadowVolumes, cityRefractions;
        // Swaps the first building shader: Low gives "Buildings Low.shd", High gives "Buildings
        // Bump.shd".
        bool        lowCities;
        Names       units, buildings;
    };
    const Case cases[] = {
        {"everything off", 0.0f, false, false, false, false, false, false, {"UnitBasic.shd"}, {"Buildings Bump.shd"}},
        {"low cities", 0.0f, false, false, false, false, false, true, {"UnitBasic.shd"}, {"Buildings Low.shd"}},
        {"everything on", 3.5f, true, true, true, true, true, false,
         {"UnitFull.shd", "UnitDistant.shd", "SkinnedUnitShadowMap.shd", "UnitReflect.shd", "UnitRefract.shd"},
         {"Buildings Bump.shd", "ShadowVolumeFront.shd", "ShadowVolumeBack.shd", "BuildingReflect.shd"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KVSettings settings;
        // In the cases a distance of 0 goes with UnitBasic.shd alone, while 3.5 goes with
        // UnitFull.shd followed by UnitDistant.shd.
        settings.UnitShaderLODDist = c.lodDistance;
        settings.ShadowMap = c.shadowMap;
        settings.UnitReflections = c.reflections;
        settings.UnitRefractions = c.refractions;
        settings.ShadowVolumes = c.shadowVolumes;
        settings.CityRefractions = c.cityRefractions;
        settings.CityShader = c.lowCities ? KVSettings::CityShader::Low : KVSettings::CityShader::High;
        EXPECT_EQ(c.units, UnitModeLoadItem::UnitShadersFor(settings));
        EXPECT_EQ(c.buildings, UnitModeLoadItem::BuildingShadersFor(settings));
    }
}

// Types of no kind the step readies.
struct PlainType : RV3EntityBaseType {
    using RV3EntityBaseType::RV3EntityBaseType;
    // The test needs only the types themselves, so no instance is ever built.
    std::unique_ptr<RV3EntityBase> CreateInstance() override { return nullptr; }
};

TEST(UnitModeLoadStep, WithoutUnitBuildingOrBrigadeTypesItEndsOnItsFirstCall) {
    RV3App app;
    auto expressions = std::make_unique<RV3ExpressionManager>();
    expressions->Initialize(&app);
    // The expression manager is in place before the entity manager is initialized with the same
    // application.
    app.AdoptExpressionManager(std::move(expressions));
    auto entities = std::make_unique<RV3EntityManager>();
    entities->Init(&app);
    // The reference is taken before the unique_ptr is moved; the object itself stays where it is,
    // now owned by the application.
    RV3EntityManager& manager = *entities;
    app.AdoptEntityManager(std::move(entities));
    // The class name has to be registered before the markup below can name it. Two types of it are
    // loaded, so a single call must pass over both.
    manager.RegisterClass(&RV3EntityTypePrototypeOf<PlainType>::Instance(), "plain");
    EXPECT_EQ("", testsupport::LoadEntityMarkup(manager,
                                                "<entity><class>plain</class><type>a</type></entity>"
                                                "<entity><class>plain</class><type>b</type></entity>",
                                                &app));
    // Capturing starts after the types are loaded, so the lines searched below come from the step.
    plat::CaptureDebugOutput(true);
    plat::ClearCapturedDebugOutput();
    UnitModeLoadItem step(&app);
    EXPECT_FALSE(step.IsDone());
    float progress = 0.0f;
    EXPECT_EQ(1, step.Step(&progress));
    EXPECT_TRUE(step.IsDone());
    bool row = false;
    // rfind with position 0 can match only at the start of the line, which makes it a prefix test.
    for (const std::string& line : plat::CapturedDebugOutput()) row = row || line.rfind("Meshes: ", 0) == 0;
    EXPECT_TRUE(row) << "the row is written on that call";
    // Turned off again by hand, as no fixture does it for this test.
    plat::CaptureDebugOutput(false);
}

}  // namespace
