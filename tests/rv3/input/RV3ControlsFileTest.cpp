/*
 * Checks how a controls file becomes the manager's bindings and settings, and how a binding is
 * written back as XML. Tests pass strings or data files to Load and then read the manager's
 * bindings. Loads on one manager add up: bindings from earlier loads stay, and a repeat of one is
 * refused even when it comes from a later load. Errors are mostly compared word for word, because
 * the element path and the value in them are what a player editing the file has to go by.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "InputTestSupport.h"
#include "platform/input/DirectInput.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"

using namespace inputtest;

namespace {

std::string ReadFileText(const std::string& path) {
    // Binary mode hands the reader the file's bytes unchanged. A file that can't be opened gives
    // an empty string, not an error.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every field, including those the binding order leaves out.
bool SameEverything(const RV3InputCallbackBinding& a, const RV3InputCallbackBinding& b) {
    // The sizes have to match before the loop below, which tests only the first iterator for its
    // end.
    if (!SameBinding(a, b) || a.axes.size() != b.axes.size()) return false;
    // Both sets are sorted by the same order, so equal axes meet at the same step. Sensitivity and
    // axis id play no part in that order and need their own comparison.
    for (auto i = a.axes.begin(), j = b.axes.begin(); i != a.axes.end(); ++i, ++j)
        if (i->sensitivity != j->sensitivity || i->axisId != j->axisId) return false;
    return true;
}

// Takes the binding by value, so the serializer has an object of its own to bind to.
std::string WriteBinding(RV3InputCallbackBinding binding) {
    RV3XMLTree tree(L"binding");
    MakeBoundSerializer(&binding).WriteXML(tree);
    std::stringbuf out;
    tree.WriteText(out);
    return out.str();
}

class controls_file : public testing::Test, public InputFixture {};

TEST_F(controls_file, EveryElementReadsWritesAndReadsBackEqual) {
    const std::string text = ReadFileText(KESTRION_TEST_DATA_DIR "/input/controls_all.xml");
    Load(text.c_str());
    EXPECT_FALSE(manager->GetUseDirectInputMouse());
    EXPECT_FALSE(manager->GetUseDirectInputKeyboard());
    EXPECT_TRUE(manager->GetWaitForDoubleClick());
    EXPECT_FLOAT_EQ(manager->GetControllerDeadzone(), 0.1f);

    const auto& bindings = manager->GetBindings();
    ASSERT_EQ(bindings.size(), 3u);
    const RV3InputCallbackBinding& pad = bindings.find(L"Pad")->second;
    EXPECT_EQ(pad.buttons.size(), 2u);
    ASSERT_EQ(pad.axes.size(), 12u);
    std::set<int32_t> kinds;
    for (const RV3InputAxis& axis : pad.axes) kinds.insert(axis.kind);
    // All four axis kinds have to occur in the file, or the round trip below would leave one
    // untested.
    EXPECT_EQ(kinds, (std::set<int32_t>{0, 1, 2, 3}));
    // Steps from the first Fire to the entry after it, which relies on bindings of one name lying
    // side by side in file order.
    const RV3InputCallbackBinding& tap = std::next(bindings.find(L"Fire"))->second;
    EXPECT_EQ(tap.sustain, 500u);
    EXPECT_EQ(tap.buttons.begin()->code, 65u);

    for (const auto& [name, binding] : bindings) {
        RV3XMLTree tree(L"binding");
        RV3InputCallbackBinding copy = binding;
        MakeBoundSerializer(&copy).WriteXML(tree);
        // Read into a new object, so a field lost in writing shows up as its default instead of
        // keeping the old value.
        RV3InputCallbackBinding back;
        MakeBoundSerializer(&back).ReadXML(tree);
        EXPECT_TRUE(SameEverything(binding, back)) << ToUTF8(name);
    }
}

TEST_F(controls_file, WrittenTextLeavesDefaultsOut) {
    RV3InputCallbackBinding binding;
    binding.buttons.insert({RV3KeyboardDeviceId, 32, 1, false});
    binding.buttons.insert({RV3MouseDeviceId, 1, 0, false});
    binding.axes.insert(RV3InputAxis(RV3MouseDeviceId, plat::GUID_Slider, true, 1.0f, 0));
    // The button's double flag and the axis's positive sign, sensitivity of 1 and axis id of 0 are
    // defaults and are not written. The mouse button comes first, though it was inserted second,
    // because the set sorts its buttons.
    EXPECT_EQ(WriteBinding(binding),
              "<binding><button><device>mouse</device><offset>1</offset></button>"
              "<button><device>keyboard</device><vkey>VK_SPACE</vkey></button>"
              "<axis><device>mouse</device><guid>GUID_Slider</guid></axis></binding>");
}

TEST_F(controls_file, BadKeyTextRaisesAndKeepsEarlierBindings) {
    const std::string text = ReadFileText(KESTRION_TEST_DATA_DIR "/input/controls_bad_vkey.xml");
    try {
        Load(text.c_str());
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& e) {
        // A key is given by name only, so a hexadecimal code is refused even where it would stand
        // for a real key.
        EXPECT_STREQ(e.what(),
                     "Bad value '0x41' in element 'controls/binding[@name=\"Bad\"]/button/vkey': Couldn't convert the "
                     "following VKey while loading button binding: 0x41");
    }
    // Bindings are added one at a time as they are read, and an error does not take back those
    // before it.
    EXPECT_EQ(manager->GetBindings().count(L"Good"), 1u);
}

// Whatever reads the value (a number, a switch word, a key name),
// the error names the innermost element that held it and its text.
TEST_F(controls_file, EveryValueErrorNamesItsElementAndValue) {
    // The path starts at the document's root, here "c", and shows a binding with its name
    // attribute. The "4a" case shows that a number has to fill the whole text; leading digits are
    // not enough.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"<c><controllerDeadzone>wide</controllerDeadzone></c>",
         "Bad value 'wide' in element 'c/controllerDeadzone': Bad lexical cast."},
        {"<c><waitForDoubleClick>maybe</waitForDoubleClick></c>",
         "Bad value 'maybe' in element 'c/waitForDoubleClick': Bad lexical cast."},
        {"<c><binding name='a'><button><device>keyboard</device><vkey>VK_A</vkey><double>twice</double></button>"
         "</binding></c>",
         "Bad value 'twice' in element 'c/binding[@name=\"a\"]/button/double': Bad lexical cast."},
        {"<c><binding name='a'><axis><device>mouse</device><sensitivity>high</sensitivity></axis></binding></c>",
         "Bad value 'high' in element 'c/binding[@name=\"a\"]/axis/sensitivity': Bad lexical cast."},
        {"<c><binding name='a'><axis><device>mouse</device><buttonvkey>VK_NOPE</buttonvkey></axis></binding></c>",
         "Bad value 'VK_NOPE' in element 'c/binding[@name=\"a\"]/axis/buttonvkey': Couldn't convert the following "
         "VKey when loading an axis binding: VK_NOPE"},
        {"<c><binding name='a'><axis><device>mouse</device><guid>GUID_XAxis</guid><axisid>4a</axisid></axis></binding>"
         "</c>",
         "Bad value '4a' in element 'c/binding[@name=\"a\"]/axis/axisid': Bad lexical cast."},
        {"<c><binding name='a'><sustain>long</sustain></binding></c>",
         "Bad value 'long' in element 'c/binding[@name=\"a\"]/sustain': Bad lexical cast."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Load(c.text);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

// The callbacks that read an axis's id (the cursor's, the camera's, the order wheel's) take the
// four directions and raise for any other from inside the input dispatch, so a file that gives
// another id is refused as it is read, naming the element; an axis that gives none keeps 0.
TEST_F(controls_file, AnAxisIdOutsideTheFourDirectionsIsRefusedWhereTheFileIsRead) {
    LoadEngineStrings();
    // The id is passed as a whole element or as an empty string, so one builder serves both an
    // axis with an id and one without.
    const auto axis = [](const std::string& name, const std::string& id) {
        return "<c><binding name='" + name + "'><axis><device>mouse</device><guid>GUID_XAxis</guid>" + id +
               "</axis></binding></c>";
    };
    // A written 0 is refused although 0 is also the value of an axis that gives no id: the check
    // concerns what the file says, not the default.
    for (const char* id : {"0", "5", "99"}) {
        SCOPED_TRACE(id);
        try {
            Load(axis("Cursor", std::string("<axisid>") + id + "</axisid>").c_str());
            ADD_FAILURE() << "no error";
        } catch (const RV3Exception& e) {
            const std::string element = "' in element 'c/binding[@name=\"Cursor\"]/axis/axisid': ";
            EXPECT_EQ(std::string(e.what()), "Bad value '" + std::string(id) + element + "Invalid axis direction " + id + ".");
        }
        // The binding that holds the bad axis is dropped as a whole, so the manager is still empty
        // after each round.
        EXPECT_TRUE(manager->GetBindings().empty());
    }
    // The two ends of the accepted range. Each gets a binding name of its own, as both loads go to
    // the same manager.
    for (const uint32_t id : {1u, 4u}) {
        const std::string name = "Id" + std::to_string(id);
        Load(axis(name, "<axisid>" + std::to_string(id) + "</axisid>").c_str());
        EXPECT_EQ(manager->GetBindings().find(ToWide(name))->second.axes.begin()->axisId, id);
    }
    Load(axis("None", "").c_str());
    EXPECT_EQ(manager->GetBindings().find(L"None")->second.axes.begin()->axisId, 0u);
}

TEST_F(controls_file, FirstApplicableSourceDecidesTheAxisKind) {
    // Binding a gives both sources and the offset wins. In b the offset of -1 counts as not given,
    // so the guid decides. In c there is neither, and the kind stays at offset.
    Load("<c><binding name='a'><axis><offset>4</offset><guid>GUID_YAxis</guid></axis></binding>"
         "<binding name='b'><axis><offset>-1</offset><guid>GUID_YAxis</guid></axis></binding>"
         "<binding name='c'><axis><device>{00000000-0000-0000-0000-000000000002}</device></axis></binding></c>");
    const RV3InputAxis& a = *manager->GetBindings().find(L"a")->second.axes.begin();
    EXPECT_EQ(a.kind, AxisKindOffset);
    EXPECT_EQ(a.SourceNumber(), 4u);
    const RV3InputAxis& b = *manager->GetBindings().find(L"b")->second.axes.begin();
    EXPECT_EQ(b.kind, AxisKindGuid);
    EXPECT_TRUE(b.source == plat::GUID_YAxis);
    const RV3InputAxis& c = *manager->GetBindings().find(L"c")->second.axes.begin();
    // The device may be written as a plain id as well as by a word; this one is the mouse's.
    EXPECT_TRUE(c.device == RV3MouseDeviceId);
    EXPECT_EQ(c.kind, AxisKindOffset);
}

TEST_F(controls_file, DuplicateBindingRaisesButOtherSustainIsKept) {
    const char* button = "<button><device>keyboard</device><vkey>VK_A</vkey></button>";
    Load((std::string("<c><binding name='x'>") + button + "</binding><binding name='x'>" + button +
          "<sustain>5</sustain></binding></c>").c_str());
    // The sustain time is part of what tells bindings apart, so the same name and button with
    // another time is no duplicate.
    EXPECT_EQ(manager->GetBindings().count(L"x"), 2u);
    try {
        Load((std::string("<c><binding name='x'>") + button + "</binding></c>").c_str());
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& e) {
        // The binding element has no text of its own, so the error shows the markup inside it as
        // the value.
        EXPECT_STREQ(e.what(),
                     "Bad value '<button><device>keyboard</device><vkey>VK_A</vkey></button>' in element "
                     "'c/binding[@name=\"x\"]': Binding named 'x' duplicates existing binding in input manager.");
    }
    EXPECT_EQ(manager->GetBindings().count(L"x"), 2u);
}

// Thousands of bindings of one name, with a handler registered for it first
// as the game's windows do: each is kept in file order and reaches the
// handler, and one that repeats an earlier binding is still refused.
TEST_F(controls_file, ManyBindingsOfOneNameAreKeptInOrderAndEachReachesItsHandler) {
    constexpr int kBindings = 3000;
    int presses = 0;
    RV3InputCallbackSpec spec;
    spec.SetHandler1([&](const RV3InputCallbackBinding&, RV3InputCallbackSpec&) { return ++presses > 0; });
    RV3InputCallbackHandle fire;
    // Registered before any binding exists, so the manager has to connect each binding to the
    // handler as it is loaded. The handle is a local and goes away before the fixture's manager
    // does.
    fire.Register(manager.get(), L"Fire", spec);
    std::string text = "<c>";
    // Each binding takes another mouse offset, which keeps all 3000 distinct.
    for (int i = 0; i < kBindings; ++i)
        text += "<binding name='Fire'><button><device>mouse</device><offset>" + std::to_string(i) +
                "</offset></button></binding>";
    text += "<binding name='Fire'><button><device>keyboard</device><vkey>VK_F5</vkey></button></binding></c>";
    Load(text.c_str());
    const auto [from, to] = manager->GetBindings().equal_range(L"Fire");
    ASSERT_EQ(std::distance(from, to), kBindings + 1);
    uint32_t expected = 0;
    // Stops before the last entry, the F5 binding. The codes have to run 0, 1, 2 and so on up to
    // 2999, which proves the file order.
    for (auto it = from; it != std::prev(to); ++it) EXPECT_EQ(it->second.buttons.begin()->code, expected++);
    // F5 belongs to the last binding alone, so a single press shows that even the end of the long
    // list is connected.
    Key(0x74, true);  // F5
    Key(0x74, false);
    EXPECT_EQ(presses, 1);
    try {
        // Offset 1234 was loaded above, so the duplicate check has to find it in the middle of the
        // list.
        Load("<c><binding name='Fire'><button><device>mouse</device><offset>1234</offset></button></binding></c>");
        ADD_FAILURE() << "no error";
    } catch (const RV3Exception& e) {
        EXPECT_NE(std::string(e.what()).find("Binding named 'Fire' duplicates"), std::string::npos) << e.what();
    }
}

TEST_F(controls_file, AbsentSettingsResetTheDirectInputFlagsOnly) {
    Load("<c><useDirectInputMouse>on</useDirectInputMouse><waitForDoubleClick>1</waitForDoubleClick></c>");
    EXPECT_TRUE(manager->GetUseDirectInputMouse());
    // An empty file turns the DirectInput flag off again but leaves the double-click setting as
    // the earlier load made it.
    Load("<c/>");
    EXPECT_FALSE(manager->GetUseDirectInputMouse());
    EXPECT_TRUE(manager->GetWaitForDoubleClick());
    // No load here gave a dead zone, so this is the manager's starting value.
    EXPECT_FLOAT_EQ(manager->GetControllerDeadzone(), 0.05f);
}

TEST_F(controls_file, ShippedControlsFileLoads) {
    const std::string text = ReadFileText(KESTRION_TEST_DATA_DIR "/../../data/controls.xml");
    // A missing file would read as empty text, so this stops the test with a clear cause before
    // the parser sees it.
    ASSERT_FALSE(text.empty());
    Load(text.c_str());
    EXPECT_EQ(manager->GetBindings().count(L"Cursor"), 1u);
    // One axis for each of the four directions the cursor can move in.
    EXPECT_EQ(manager->GetBindings().find(L"Cursor")->second.axes.size(), 4u);
    EXPECT_EQ(manager->GetBindings().find(L"GUIScroll")->second.axes.size(), 2u);
}

}  // namespace
