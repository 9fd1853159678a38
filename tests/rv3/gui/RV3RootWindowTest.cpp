/*
 * Checks how the root window maps clip space to its own units, where the screen is one unit high,
 * and what it passes on to the windows under it. Drawing has to give each top-level child clean
 * matrices. A layout pass after a change of screen size has to reach the child widths and the
 * game's camera.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/app/RV3Game.h"
#include "rv3/resources/RV3ScreenResource.h"

namespace {

// A top-level window that notes the view and projection it is drawn with and then spoils them.
class MatrixSpoiler : public RV3EntityGUIWindow {
public:
    MatrixSpoiler(RV3EntityBaseType* type, RV3ShaderManager& shaders) : RV3EntityGUIWindow(type), m_shaders(shaders) {
        type->AddInstance();
    }
    int Draw() override {
        for (const int32_t index : {1, 2, 3}) {
            float* values = nullptr;
            m_shaders.EditMatrixParam(index, values);
            seen.push_back(std::vector<float>(values, values + 16));
            // Element 12 is zero in an identity matrix, so without a reset between children the
            // second one would see this 5.
            values[12] = 5.0f;
        }
        return 1;
    }
    std::vector<std::vector<float>> seen;

private:
    RV3ShaderManager& m_shaders;
};

class gui_root_window : public testing::Test {
protected:
    gui_root_window() { app.LoadWindowTypes(); }
    guitest::GuiTestApp app;
};

TEST_F(gui_root_window, ConvertsClipCoordinatesToScreenHeightsAndBack) {
    const RV3RootWindow& root = app.Root();
    EXPECT_FLOAT_EQ(root.GetWidth(), 1.7777778f);
    RV3Vector local;
    // Clip (0, 0) is the centre of the screen: 1.7777778 / 2 = 0.8888889 across and 1 / 2 = 0.5
    // down.
    root.ScreenToLocal(local, RV3Vector(0.0f, 0.0f));
    EXPECT_FLOAT_EQ(local.x, 0.8888889f);
    EXPECT_FLOAT_EQ(local.y, 0.5f);
    root.ScreenToLocal(local, RV3Vector(-1.0f, 1.0f));
    EXPECT_EQ(local.x, 0.0f);
    EXPECT_EQ(local.y, 0.0f);
    RV3Vector back;
    // Clip y points up and local y down, so -0.75 becomes (1 + 0.75) / 2 = 0.875 on the way and
    // must come back unchanged.
    root.LocalToScreen(back, root.ScreenToLocal(local, RV3Vector(0.25f, -0.75f)));
    EXPECT_FLOAT_EQ(back.x, 0.25f);
    EXPECT_FLOAT_EQ(back.y, -0.75f);
}

TEST_F(gui_root_window, EveryTopLevelChildStartsWithIdentityViewAndProjection) {
    RV3EntityBaseType& type = *app.Entities().FindEntityType("guiwindow", "filler", kRV3ClassUNKN);
    std::vector<MatrixSpoiler*> children;
    for (const char* name : {"first", "second"}) {
        auto child = std::make_unique<MatrixSpoiler>(&type, app.Shaders());
        children.push_back(child.get());
        app.Root().AddChild(std::move(child), name, 0.0f);
    }
    app.Root().Draw();
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const MatrixSpoiler* child : children) {
        ASSERT_EQ(child->seen.size(), 3u);
        for (const auto& matrix : child->seen) EXPECT_EQ(matrix, identity);
    }
}

TEST_F(gui_root_window, RecomputeLayoutFollowsANewScreenShapeDownTheTreeAndIntoTheCamera) {
    auto game = std::make_unique<RV3Game>(&app);
    game->Initialize();
    // Fetched before the app takes the game, because the unique_ptr is empty afterwards; the game
    // object itself stays where it is.
    RV3Camera& camera = *game->GetCamera();
    app.AdoptGame(std::move(game));
    auto half = app.MakeWindow("half");
    RV3EntityGUIWindow& window = *half;
    app.Root().AddChild(std::move(half), std::string(), 0.0f);
    EXPECT_FLOAT_EQ(window.GetWidth(), 0.8888889f);

    // 1024 / 768 = 1.3333334, and the half-wide window follows with 0.6666667.
    app.GetPrimaryScreen()->SetSize(1024, 768);
    app.Root().RecomputeLayout();
    EXPECT_FLOAT_EQ(app.Root().GetWidth(), 1.3333334f);
    EXPECT_FLOAT_EQ(window.GetWidth(), 0.6666667f);
    EXPECT_FLOAT_EQ(camera.GetAspectRatio(), 1.3333334f);
}

}  // namespace
