#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "GuiTestSupport.h"
#include "rv3/gui/RV3EntityGUISceneType.h"
#include "rv3/gui/RV3GUIDialog.h"
#include "rv3/input/RV3InputManager.h"
#include "rv3/types/ParseTypedXMLValue.h"
#include "rv3/types/RV3ExpressionManager.h"
#include "rv3/types/RV3ExpressionVar.h"
#include "rv3/types/RV3ValueKind.h"
#include "rv3/xml/RV3XMLTextReader.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// A window that keeps what is written to its "Text", as a page would.
class TextWindow : public RV3EntityGUIWindow {
public:
    explicit TextWindow(RV3EntityBaseType* type) : RV3EntityGUIWindow(type) { type->AddInstance(); }
    bool ResolveVariable(const RV3ExpressionVar* var, void* value, int32_t kind, bool write) override {
        if (var && var->GetScopeId() == RV3ExpressionManager::Text && write)
            return ParseTypedXMLValue(&text, RV3ValueWideString, value, kind);
        return RV3EntityGUIWindow::ResolveVariable(var, value, kind, write);
    }
    std::wstring text;
};

class gui_dialog : public testing::Test {
protected:
    gui_dialog() {
        app.LoadWindowTypes();
        app.LoadTypes("elements.xnt");
        app.LoadTypes("scenes.xnt");
    }

    // A dialog of the scene type under the root; with a title window when asked.
    RV3GUIDialog& Open(const std::string& type, TextWindow** title = nullptr) {
        RV3EntityBaseType* sceneType = app.Entities().FindEntityType("guiscene", type, kRV3ClassUNKN);
        sceneType->AddInstance();
        auto dialog = std::make_unique<RV3GUIDialog>(sceneType);
        if (title) {
            auto window = std::make_unique<TextWindow>(app.Entities().FindEntityType("guiwindow", "filler", kRV3ClassUNKN));
            *title = window.get();
            dialog->AddChild(std::move(window), "Title", 0.0f);
        }
        RV3GUIDialog& added = *dialog;
        app.Root().AddChild(std::move(dialog), type, 0.0f);
        return added;
    }

    guitest::GuiTestApp app;
};

TEST_F(gui_dialog, SetTitleWritesTheTitleAsEscapedPlainTextIntoTheTitleElement) {
    TextWindow* title = nullptr;
    RV3GUIDialog& dialog = Open("titled", &title);
    const struct {
        const wchar_t* title;
        const wchar_t* markup;
    } cases[] = {
        {L"Options", L"<text>Options</text>"},
        {L"", L"<text></text>"},
        {L"Salt & <b>Iron</b>", L"<text>Salt &amp; &lt;b&gt;Iron&lt;/b&gt;</text>"},
    };
    for (const auto& entry : cases) {
        dialog.SetTitle(entry.title);
        EXPECT_EQ(title->text, entry.markup);
        EXPECT_EQ(dialog.GetTitleText(), entry.title);
    }
    RV3GUIDialog& untitled = Open("titled");
    untitled.SetTitle(L"Alone");
    EXPECT_EQ(untitled.GetTitleText(), L"Alone");
}

TEST_F(gui_dialog, SetMessageTextSizesAndPlacesTheDialogFromItsTypesExpressions) {
    RV3GUIDialog& dialog = Open("messagedialog");
    dialog.FindChild("Message", kRV3ClassUNKN, false)->SetSize(0.5f, 0.3f);
    dialog.SetMessageText(L"Hello");
    EXPECT_FLOAT_EQ(dialog.GetWidth(), app.Root().GetWidth() / 2.0f);
    EXPECT_FLOAT_EQ(dialog.GetHeight(), 0.6f);
    EXPECT_FLOAT_EQ(dialog.GetPos().y, 0.2f);
    dialog.FindChild("Message", kRV3ClassUNKN, false)->SetSize(0.5f, 0.2f);
    dialog.SetMessageText(L"Hi");
    EXPECT_FLOAT_EQ(dialog.GetHeight(), 0.4f);
    EXPECT_FLOAT_EQ(dialog.GetPos().y, 0.3f);
}

TEST_F(gui_dialog, AReleaseOfTheGUIBindingDeliveredToItFocusesTheDialog) {
    RV3GUIDialog& left = Open("titled");
    RV3GUIDialog& right = Open("titled");
    left.SetRect(0.0f, 0.0f, 0.8f, 1.0f);
    right.SetRect(0.9f, 0.0f, 0.8f, 1.0f);
    right.SetFocus();
    const char* bindings = "<c><binding name='GUI'><button><device>mouse</device><offset>0</offset></button></binding></c>";
    RV3XMLTree tree;
    RV3XMLTextReader::ReadDocument(tree, bindings, bindings + std::char_traits<char>::length(bindings));
    RV3InputManager& input = app.GetInputManager();
    input.LoadSettings(tree);

    app.PointAt(400.0f, 450.0f);
    input.HandleWindowMessage(app.GetGameWindow(), plat::WM_LBUTTONDOWN, 0, 0);
    EXPECT_TRUE(right.IsOnFocusPath());
    input.HandleWindowMessage(app.GetGameWindow(), plat::WM_LBUTTONUP, 0, 0);
    EXPECT_TRUE(left.IsOnFocusPath());
    EXPECT_FALSE(right.IsOnFocusPath());
}

}  // namespace
