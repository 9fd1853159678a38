/*
 * Checks which screen points count as being on an object's tag. The fixture puts windows on the
 * root of a gui test app, PlacedTag writes pointers to them into the tag's piece slots, and On
 * turns a point in a window's units into the screen point passed to HitTest.
 */
#include "game/present/KVObjectTag.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../../rv3/gui/GuiTestSupport.h"
#include "rv3/core/RV3Vector.h"
#include "rv3/gui/RV3EntityGUISprite.h"
#include "rv3/gui/RV3EntityGUIWindow.h"

namespace {

// A tag whose icon and background are the windows given, as building its
// pieces would leave them.
struct PlacedTag : KVObjectTag {
    // Null stands for a tag without that piece. The slots get plain pointers to windows that the
    // root owns.
    PlacedTag(RV3EntityGUIWindow* icon, RV3EntityGUIWindow* background) : KVObjectTag({}, nullptr) {
        m_pieces[static_cast<std::size_t>(Piece::Icon)] = icon;
        m_pieces[static_cast<std::size_t>(Piece::Background)] = background;
    }
};

class objectTagTest : public testing::Test {
protected:
    objectTagTest() {
        app.LoadTypes("elements.xnt");
        app.LoadWindowTypes();
    }

    // A window of the class and type on the root, at x, y of size w, h.
    template <class T>
    RV3EntityGUIWindow* Add(const std::string& className, const std::string& type, float x, float y, float w, float h) {
        std::unique_ptr<T> window = app.Make<T>(className, type);
        // The address is taken before the move, which leaves the unique_ptr empty.
        T* added = window.get();
        app.Root().AddChild(std::move(window), type, 0.0f);
        added->SetRect(x, y, w, h);
        return added;
    }
    RV3EntityGUIWindow* Sprite(float x, float y, float w, float h) {
        return Add<RV3EntityGUISprite>("guisprite", "picture", x, y, w, h);
    }
    // The screen point of a point in the window's own units.
    static RV3Vector On(const RV3EntityGUIWindow* window, float x, float y) {
        RV3Vector screen;
        return window->LocalToScreen(screen, RV3Vector(x, y));
    }

    guitest::GuiTestApp app;
};

TEST_F(objectTagTest, ATagIsUnderThePointOnItsIconOrElseItsBackgroundWhereEitherIsASprite) {
    RV3EntityGUIWindow* icon = Sprite(0.1f, 0.1f, 0.05f, 0.05f);
    RV3EntityGUIWindow* background = Sprite(0.1f, 0.1f, 0.3f, 0.05f);
    const PlacedTag tag(icon, background);
    EXPECT_TRUE(tag.HitTest(On(icon, 0.02f, 0.02f)));
    // 0.2 across is past the icon's width of 0.05 but within the background's 0.3; in the next
    // check 0.2 down is past the height of 0.05 that both share.
    EXPECT_TRUE(tag.HitTest(On(background, 0.2f, 0.02f))) << "beside the icon, on the background";
    EXPECT_FALSE(tag.HitTest(On(background, 0.2f, 0.2f)));

    EXPECT_TRUE(PlacedTag(nullptr, background).HitTest(On(background, 0.2f, 0.02f)));
    EXPECT_TRUE(PlacedTag(icon, nullptr).HitTest(On(icon, 0.02f, 0.02f)));
    // The background window still lies at this point on the root, but this tag holds no pointer to
    // it.
    EXPECT_FALSE(PlacedTag(icon, nullptr).HitTest(On(background, 0.2f, 0.02f)));
    EXPECT_FALSE(PlacedTag(nullptr, nullptr).HitTest(On(icon, 0.02f, 0.02f)));
}

TEST_F(objectTagTest, APieceThatIsNoSpriteNeverCounts) {
    RV3EntityGUIWindow* plain = Add<RV3EntityGUIWindow>("guiwindow", "filler", 0.1f, 0.1f, 0.3f, 0.05f);
    RV3EntityGUIWindow* icon = Sprite(0.1f, 0.1f, 0.05f, 0.05f);
    EXPECT_FALSE(PlacedTag(plain, nullptr).HitTest(On(plain, 0.2f, 0.02f)));
    EXPECT_FALSE(PlacedTag(icon, plain).HitTest(On(plain, 0.2f, 0.02f)));
    // A plain window in the icon slot does not end the search: the sprite in the background slot
    // still counts.
    EXPECT_TRUE(PlacedTag(plain, icon).HitTest(On(icon, 0.02f, 0.02f)));
}

}  // namespace
