// Scene definitions in an entity file, with the element, sprite and button
// types they name: every scene type opens under a root window, as a scene
// and as a dialog (elements created and placed, the title found), thinks and
// draws through a few frames with the pointer at points across the screen,
// has each of its buttons pressed and clicked (latching, option groups,
// click scripts, default buttons closing it), is resized and laid out again,
// and as a dialog takes a title and a message that re-size it.

#include <memory>
#include <string>
#include <vector>

#include "FuzzEngine.h"
#include "FuzzTargets.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/entities/RV3EntityBaseType.h"
#include "rv3/entities/RV3EntityClassIds.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/gui/RV3EntityGUIButton.h"
#include "rv3/gui/RV3EntityGUIScene.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/gui/RV3RootWindow.h"

namespace {

// Frame times in milliseconds and where the pointer is (pixels of the 16 x 16 screen).
const struct {
    float frameMs;
    float x, y;
} kSceneFrames[] = {{0.0f, 8.0f, 8.0f}, {16.0f, 2.0f, 3.0f}, {250.0f, 14.0f, 12.0f}, {16.0f, 8.0f, 8.0f}};

// A scene and a dialog of every scene type under the root; one that fails to
// load its elements stays with the elements made before.
void OpenScenes(RV3EntityManager& entities, RV3RootWindow& root) {
    std::vector<RV3EntityBaseType*> types;
    for (const auto& [key, type] : entities.Types())
        if (type->IsA(kRV3ClassSCNE)) types.push_back(type.get());
    for (RV3EntityBaseType* type : types) {
        try {
            std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(type);
            if (auto* scene = dynamic_cast<RV3EntityGUIScene*>(entity.get())) {
                (void)entity.release();
                root.AddChild(std::unique_ptr<RV3EntityGUIWindow>(scene), std::string(), 0.0f);
            }
        } catch (const RV3Exception&) {
        }
        try {
            type->AddInstance();
            root.AddChild(std::make_unique<RV3GUIDialog>(type), "dialog", 1.0f);
        } catch (const RV3Exception&) {
        }
    }
}

void ThinkAndDraw(RV3App& app, RV3RootWindow& root) {
    for (const auto& frame : kSceneFrames) {
        app.GetCursorManager().SetPixelPosition(RV3Vector(frame.x, frame.y));
        try {
            root.Think(frame.frameMs);
            root.Draw();
        } catch (const RV3Exception&) {
        }
    }
}

void ClickButtons(RV3RootWindow& root) {
    for (const auto& scene : root.GetChildren()) {
        for (const auto& child : scene->GetChildren()) {
            auto* button = dynamic_cast<RV3EntityGUIButton*>(child.get());
            if (!button) continue;
            try {
                button->OnPress();
                button->Click();
                button->GetMeshAspect();
            } catch (const RV3Exception&) {
            }
        }
    }
}

void ResizeAndFill(RV3RootWindow& root) {
    for (const auto& scene : root.GetChildren()) {
        try {
            scene->SetSize(0.75f, 0.5f);
            if (auto* dialog = dynamic_cast<RV3GUIDialog*>(scene.get())) {
                dialog->SetTitle(L"A <b>&amp; title");
                dialog->SetMessageText(L"A message");
            }
        } catch (const RV3Exception&) {
        }
    }
    try {
        root.RecomputeLayout();
    } catch (const RV3Exception&) {
    }
}

}  // namespace

int FuzzSceneFile(const uint8_t* data, std::size_t size) {
    fuzz::Session session(true);
    session.LoadEntityFile(data, size);
    RV3EntityManager& entities = session.Entities();
    RV3App& app = session.App();
    {
        RV3RootWindow root(app);
        OpenScenes(entities, root);
        ThinkAndDraw(app, root);
        ClickButtons(root);
        ThinkAndDraw(app, root);
        ResizeAndFill(root);
        ThinkAndDraw(app, root);
        root.RemoveAllChildren();
    }
    // The click scripts the buttons started; the next input starts without them.
    app.GetScriptManager().GetScripts().Clear();
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzSceneFile(data, size); }
#endif
