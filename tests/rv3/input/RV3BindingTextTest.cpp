/*
 * Checks the text the input manager makes for buttons, axes and whole bindings, and how that text
 * fills the placeholders of a page. Tests load bindings from XML strings, ask for their text by
 * name and position, and compare it exactly. The Format calls return markup, so a device name
 * comes back escaped; once a placeholder is filled, its tree holds the plain characters again.
 * Names depend on devices the manager has enumerated and opened, so the fixture does both before a
 * test body runs.
 */
#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/xml/RV3XMLCData.h"

using namespace inputtest;

namespace {

// The character data under element, in document order.
std::wstring TextOf(RV3XMLElement& element) {
    std::wstring text;
    // Nodes that are no character data are passed over, so elements such as the span around
    // "Unbound" leave no trace in the result.
    for (RV3XMLElement::TreeWalker walk(element); !walk.IsDone(); walk.Next())
        if (const RV3XMLCData* data = walk.Current()->AsCData()) text += *data->GetString();
    return text;
}

// The pad's id is known only at run time, so a test that binds the pad has to put the id into its
// XML as text.
std::string GuidText(const GUID& id) {
    std::string text;
    GuidToString(id, text);
    return text;
}

class binding_text : public testing::Test, public InputFixture {
protected:
    // InputFixture is a base, so its manager and device list already exist when this body runs.
    binding_text() {
        // Runs for each test, but the loader returns early once text 1 is filled, so nothing is
        // appended twice.
        LoadEngineStrings();
        // Two axes, one hat, three buttons: hat directions are buttons 4 to 7.
        pad = devices->AddJoystick(2, 1, 3, -32768, 32767, L"Pad <1> & Co");
        // The manager was built before the pad was added, so it has to enumerate again to find it.
        manager->EnumerateDevices();
        // Key names are to be had only while the keyboard is read through DirectInput; through
        // messages the same key is an unknown button.
        manager->SetUseDirectInputKeyboard(true);
        Frame();  // makes the DirectInput devices
    }
    // The third field says how the code is read: 0 for an object's offset, 1 for a virtual key.
    // The last field is the double-click flag.
    RV3InputButton PadButton(uint32_t code) const { return {pad, code, 0, false}; }

    GUID pad{};
};

TEST_F(binding_text, ButtonsNameTheirDeviceAndObject) {
    // The device and the object are named separately. A known device with an unknown object keeps
    // its name, and an id no device has gives an empty name, which leaves the leading space.
    const std::pair<RV3InputButton, std::wstring> cases[] = {
        {{RV3KeyboardDeviceId, 32, 1, false}, L"Keyboard VK_SPACE"},
        {{RV3KeyboardDeviceId, 0x41, 1, false}, L"Keyboard Unknown button"},  // letters have no name
        {{RV3MouseDeviceId, 0, 0, false}, L"Mouse Unknown button"},           // read through messages
        {PadButton(0), L"Pad &lt;1&gt; &amp; Co Button 0"},
        {PadButton(3), L"Pad &lt;1&gt; &amp; Co Unknown button"},  // between the buttons and the hat
        {PadButton(4), L"Pad &lt;1&gt; &amp; Co Hat 0 up"},
        {PadButton(5), L"Pad &lt;1&gt; &amp; Co Hat 0 right"},
        {PadButton(6), L"Pad &lt;1&gt; &amp; Co Hat 0 down"},
        {PadButton(7), L"Pad &lt;1&gt; &amp; Co Hat 0 left"},
        {PadButton(8), L"Pad &lt;1&gt; &amp; Co Unknown button"},
        {{GUID{9, 9, 9, {}}, 0, 0, false}, L" Unknown button"},
        {{RV3ControllerDeviceId, 0, 0, false}, L"Controller Button 0"},
    };
    for (const auto& [button, text] : cases) EXPECT_EQ(manager->FormatButtonText(button), text) << text;
}

TEST_F(binding_text, KeyboardReadThroughMessagesHasNoKeyNames) {
    auto system = std::make_unique<plat::input::NullInputSystem>();
    system->AddKeyboard();
    RV3InputManager messages(&host, std::move(system));
    // Calls Think directly because Frame drives the fixture's own manager, not this second one.
    messages.Think(10.0f);
    EXPECT_EQ(messages.FormatButtonText({RV3KeyboardDeviceId, 32, 1, false}), L"Keyboard Unknown button");
}

TEST_F(binding_text, ImagesStandForTheirButtonAxisOrAxisSet) {
    const RV3InputButton left{RV3MouseDeviceId, 0, 0, false};
    manager->SetButtonImage(left, L"<img src='BindingMouseLeft'/>");
    EXPECT_EQ(manager->FormatButtonText(left), L" <img src='BindingMouseLeft'/>");
    // The image was set for the single click, and the double click finds it too, with the double
    // text added behind it.
    EXPECT_EQ(manager->FormatButtonText(left.WithDouble(true)), L" <img src='BindingMouseLeft'/> (double)");
    // The double text is appended as it stands, so it has to bring its own leading space.
    manager->SetDoubleText(L" twice");
    EXPECT_EQ(manager->FormatButtonText(left.WithDouble(true)), L" <img src='BindingMouseLeft'/> twice");

    const RV3InputAxis wheel(RV3MouseDeviceId, plat::GUID_ZAxis, true, 1.0f, 0);
    manager->SetAxisImage(wheel, L"<img src='Wheel'/>");
    RV3InputAxis sensitive = wheel;
    sensitive.sensitivity = 3.0f;  // not part of the key
    EXPECT_EQ(manager->FormatAxisText(sensitive), L"<img src='Wheel'/>");

    Load("<c><binding name='Scroll'><axis><device>mouse</device><guid>GUID_ZAxis</guid></axis>"
         "<axis><device>mouse</device><guid>GUID_ZAxis</guid><positive>false</positive></axis></binding></c>");
    // A copy of the whole set, both signs of the wheel, which serves as the key for the set's
    // image below.
    const std::set<RV3InputAxis> both = manager->GetBindings().find(L"Scroll")->second.axes;
    // The sign is part of an axis image's key, so the negative direction falls back to its name.
    // It also sorts first, although the file gives it second.
    EXPECT_EQ(manager->FormatBindingText(L"Scroll", 0, false), L"Mouse Unknown axis-, <img src='Wheel'/>");
    // An image for the whole set goes before the images of its single axes.
    manager->SetAxisSetImage(both, L"<img src='WheelBoth'/>");
    EXPECT_EQ(manager->FormatBindingText(L"Scroll", 0, false), L"<img src='WheelBoth'/>");
}

TEST_F(binding_text, AxesNameTheirObjectAndSign) {
    // Offset 4 is the pad's second axis, while offset 2 lies inside the first and matches no
    // object. An axis made from a button takes the button's text and gets no sign.
    const std::pair<RV3InputAxis, std::wstring> cases[] = {
        {RV3InputAxis(RV3ControllerDeviceId, plat::GUID_YAxis, false, 1.0f, 0), L"Controller Y Axis-"},
        {RV3InputAxis::Numbered(pad, AxisKindOffset, 4, true), L"Pad &lt;1&gt; &amp; Co Y Axis+"},
        {RV3InputAxis::Numbered(pad, AxisKindOffset, 2, true), L"Pad &lt;1&gt; &amp; Co Unknown axis+"},
        {RV3InputAxis(RV3ControllerDeviceId, plat::GUID_RzAxis, true, 1.0f, 0), L"Controller Unknown axis+"},
        {RV3InputAxis(RV3InputButton{RV3KeyboardDeviceId, 32, 1, false}, 1.0f, 0), L"Keyboard VK_SPACE"},
        {RV3InputAxis(PadButton(4), 1.0f, 0), L"Pad &lt;1&gt; &amp; Co Hat 0 up"},
    };
    for (const auto& [axis, text] : cases) EXPECT_EQ(manager->FormatAxisText(axis), text) << text;
}

TEST_F(binding_text, BindingsJoinButtonsAndAxesAndMarkHolds) {
    Load("<c><binding name='Fire'><button><device>keyboard</device><vkey>VK_SPACE</vkey></button>"
         "<button><device>keyboard</device><vkey>VK_RETURN</vkey></button>"
         "<axis><device>controller</device><guid>GUID_XAxis</guid></axis></binding>"
         "<binding name='Fire'><button><device>keyboard</device><vkey>VK_SPACE</vkey></button>"
         "<sustain>500</sustain></binding></c>");
    // Buttons come in the set's order, not the file's: VK_RETURN (13) stands before VK_SPACE (32).
    EXPECT_EQ(manager->FormatBindingText(L"Fire", 0, false),
              L"Keyboard VK_RETURN + Keyboard VK_SPACE, Controller X Axis+");
    // The last argument leaves the axes out.
    EXPECT_EQ(manager->FormatBindingText(L"Fire", 0, true), L"Keyboard VK_RETURN + Keyboard VK_SPACE");
    EXPECT_EQ(manager->FormatBindingText(L"Fire", 1, false), L"Keyboard VK_SPACE (hold)");
    // Two bindings are named Fire, so position 2 is past the end and reads as unbound, just as an
    // unknown name does.
    EXPECT_EQ(manager->FormatBindingText(L"Fire", 2, false), L"<span>Unbound</span>");
    EXPECT_EQ(manager->FormatBindingText(L"Nothing", 0, false), L"<span>Unbound</span>");
}

TEST_F(binding_text, PlaceholdersAreFilledWithTheirBindingAsMarkup) {
    Load(("<c><binding name='Three'><button><device>keyboard</device><vkey>VK_SPACE</vkey></button></binding>"
          "<binding name='Three'><button><device>keyboard</device><vkey>VK_RETURN</vkey></button></binding>"
          "<binding name='Three'><button><device>keyboard</device><vkey>VK_TAB</vkey></button></binding>"
          "<binding name='Pad'><button><device>" +
          GuidText(pad) + "</device><offset>0</offset></button></binding></c>")
             .c_str());
    RV3XMLTree page;
    page.LoadTextFromMemory("<page><p><key-placeholder binding='Three' index='all'/></p>"
                           "<key-placeholder binding='Three' index='1'/>"
                           "<key-placeholder binding='Three' index='-1'/>"
                           "<key-placeholder binding='None' index='all'/>"
                           "<key-placeholder binding='Pad'/>"
                           "<key-placeholder name='Three'/></page>");
    manager->FillKeyPlaceholders(page);

    std::vector<RV3XMLTree*> placeholders;
    // The walker meets a tree on entering and again on leaving; the IsEntering test keeps each
    // placeholder from being listed twice.
    for (RV3XMLElement::TreeWalker walk(page); !walk.IsDone(); walk.Next())
        if (RV3XMLTree* tree = walk.Current()->AsTree(); tree && walk.IsEntering() && tree->GetName() == L"key-placeholder")
            placeholders.push_back(tree);
    ASSERT_EQ(placeholders.size(), 6u);
    // Three binding texts with two "or" pieces between them make five children.
    EXPECT_EQ(placeholders[0]->GetChildren().size(), 5u);
    EXPECT_EQ(TextOf(*placeholders[0]), L"Keyboard VK_SPACE or Keyboard VK_RETURN or Keyboard VK_TAB");
    EXPECT_EQ(TextOf(*placeholders[1]), L"Keyboard VK_RETURN");
    EXPECT_EQ(TextOf(*placeholders[2]), L"Unbound");
    EXPECT_EQ(TextOf(*placeholders[3]), L"Unbound");
    // A device name is text, whatever characters it holds.
    EXPECT_EQ(TextOf(*placeholders[4]), L"Pad <1> & Co Button 0");
    // The escaped name is parsed back into a single piece of text, so "<1>" does not turn into an
    // element.
    EXPECT_EQ(placeholders[4]->GetChildren().size(), 1u);
    // Without a binding attribute a placeholder is left as it was.
    EXPECT_TRUE(placeholders[5]->GetChildren().empty());
}

TEST_F(binding_text, BadPlaceholderAttributesRaiseAfterTheEarlierOnesAreFilled) {
    Load("<c><binding name='Jump'><button><device>keyboard</device><vkey>VK_SPACE</vkey></button></binding></c>");
    RV3XMLTree page;
    page.LoadTextFromMemory("<page><key-placeholder binding='Jump'/><key-placeholder binding='Jump' index='x'/></page>");
    try {
        manager->FillKeyPlaceholders(page);
        FAIL() << "an index that is no number was accepted";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Bad lexical cast.");
    }
    // The text of the whole page is that of the first placeholder alone: it stays filled, and the
    // one that raised stays empty.
    EXPECT_EQ(TextOf(page), L"Keyboard VK_SPACE");
    RV3XMLTree flags;
    flags.LoadTextFromMemory("<page><key-placeholder binding='Jump' noaxes='maybe'/></page>");
    EXPECT_THROW(manager->FillKeyPlaceholders(flags), RV3Exception);
}

}  // namespace
