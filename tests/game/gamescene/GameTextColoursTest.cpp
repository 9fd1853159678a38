// The game's texts colour their words in markup the page layout reads: a
// red error, a greyed link or an orange shortage shows in its colour, not in
// the page's white.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>
#include <utility>

#include "../world/GameTextTables.h"
#include "GameSceneTestSupport.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/text/RV3ColourRamp.h"
#include "rv3/gui/text/RV3PageLayoutTexture.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/xml/RV3XMLElement.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The colour each laid-out text node's first glyph takes, by the node's text.
class ColourRecorder : public RV3PageLayoutTexture::LayoutPolicy {
public:
    using LayoutPolicy::LayoutPolicy;
    std::map<const wchar_t*, RV3ColourRamp> firstGlyphColours;

protected:
    bool DrawGlyph(const Placed& placed) override {
        if (placed.text.data()) firstGlyphColours.emplace(placed.text.data(), TopStyle().colour);
        return true;
    }
    bool AddImage(RV3EntityBaseType&, int32_t, int32_t) override { return true; }
};

// The colour an element names for its words: any attribute written as a
// colour; of a link, only its colour while not hovered.
const RV3XMLDataAny* NamedColour(const RV3XMLTree& element) {
    const bool link = element.GetName() == L"a";
    for (const auto& [name, value] : element.GetAttributes())
        if ((!link || name.Get() == L"up") && value->GetString().Get().starts_with(L'#')) return value;
    return nullptr;
}

// The first text node under an element.
const RV3XMLCData* FirstText(const RV3XMLTree& element) {
    for (RV3XMLElement::TreeWalker walker(const_cast<RV3XMLTree&>(element)); !walker.IsDone(); walker.Next())
        if (const RV3XMLCData* data = walker.Current()->AsCData()) return data;
    return nullptr;
}

using TextColoursTest = gamescenetest::GameSceneFixture;

TEST_F(TextColoursTest, EveryGameTextThatNamesAColourShowsItsWordsInThatColour) {
    kvworldtest::GameTextTables texts;
    RV3PageLayoutTexture page(&session, &session.GetFontManager());
    page.defaultStyle.family = session.GetFontManager().GetFontFamily("Sans");
    page.defaultStyle.pixelSize = 16;
    page.SetSize({4000, 400});
    // The colours the game fills in: "%CLR%", "%TOTALCLR%" and the like.
    const std::wregex colourArgument(L"%[A-Z]*CLR%");
    const RV3Language& table = GetLanguage(kLanguageKV);
    int coloured = 0;
    for (uint32_t index = 1; index <= table.IndexCount(); ++index) {
        const RV3LanguageEntry* entry = nullptr;
        if (!table.TryGetString(index, entry) || !entry) continue;
        const std::wstring text = std::regex_replace(entry->text, colourArgument, L"#f00");
        if (text.find(L"\"#") == std::wstring::npos && text.find(L"'#") == std::wstring::npos) continue;
        SCOPED_TRACE(entry->name);
        RV3XMLTree markup(L"text");
        RV3XMLElement::Parse(markup, text);
        page.SetXML(markup);

        std::map<const wchar_t*, std::pair<RV3ColourRamp, std::string>> expected;
        for (RV3XMLElement::TreeWalker walker(page.GetXML()); !walker.IsDone(); walker.Next()) {
            const RV3XMLTree* element = walker.Current()->AsTree();
            const RV3XMLDataAny* colour = element ? NamedColour(*element) : nullptr;
            const RV3XMLCData* words = colour ? FirstText(*element) : nullptr;
            if (!words) continue;
            RV3ColourRamp ramp;
            ramp.Parse(std::wstring(colour->GetString().Get()));
            expected.emplace(words->GetString().Get().data(), std::pair(ramp, ToUTF8(words->GetString().Get())));
        }
        if (expected.empty()) continue;
        ++coloured;
        ColourRecorder recorder(page);
        recorder.Layout(false);
        for (const auto& [words, named] : expected) {
            const auto drawn = recorder.firstGlyphColours.find(words);
            ASSERT_NE(drawn, recorder.firstGlyphColours.end()) << named.second;
            EXPECT_TRUE(drawn->second == named.first) << "\"" << named.second << "\" is drawn in another colour";
        }
    }
    EXPECT_GT(coloured, 20) << "the texts that colour their words were found";
}

}  // namespace
