/*
 * Computes small pictures pixel by pixel and writes each to the given folder as a PNG. Every
 * drawing function hands Picture a size and a function from u and v, fractions of the width and
 * height with v growing downwards, to a colour, so shapes scale with the picture's size.
 * WriteDialogArt, the one entry point, pairs these functions with file names and colours and
 * gathers the results of the writes into one flag. Nothing is kept between pictures except the
 * constant palette.
 */
#include "DialogArt.h"

#include "ArtPixels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/gfx9/ImageBgra.h"

namespace mkguiart {
namespace {

const Rgba kRed{200, 40, 30, 255};
const Rgba kAmber{230, 170, 40, 255};
const Rgba kGreen{60, 170, 60, 255};
const Rgba kBlue{70, 110, 220, 255};
const Rgba kUnlit{40, 34, 28, 255};
const Rgba kGrey{110, 110, 110, 255};
const Rgba kGold{240, 200, 60, 255};


// The sum is made in int and capped before the cast back to a byte: a red of 230 gives 280 and is
// stored as 255, where a bare cast would wrap it to 24. Alpha is left as it is.
Rgba Brighter(Rgba c) {
    auto up = [](uint8_t v) { return static_cast<uint8_t>(std::min(255, v + 50)); };
    return {up(c.r), up(c.g), up(c.b), c.a};
}

// An upright gauge of eight segments filling from the bottom: a faction's line gives each bar
// only the few hundredths of the page's width between its stops, so a bar lying down would
// cover the next bar and the faction's name.
gfx9::ImageBgra Bar(int lit, Rgba colour) {
    return Picture(12, 64, [lit, colour](float u, float v) {
        const float up = (1.0f - v) * 8.0f;
        // At v = 0.7, up is 2.4, so the pixel lies in segment 2, 0.4 of the way up it, and is
        // coloured when lit is 2 or more. The cap keeps v = 0, where up reaches 8, in the top
        // segment.
        const int segment = std::min(7, static_cast<int>(up));
        const float within = up - static_cast<float>(segment);
        if (u < 0.2f || u > 0.8f || within < 0.1f || within > 0.9f) return kBronzeDark;
        return segment <= lit ? colour : kUnlit;
    });
}

// The relation's status: an upright oval, narrow enough for the room before the first bar.
gfx9::ImageBgra StatusIcon(Rgba face) {
    // Distance is measured in fractions of each side, so the circle r = 1 becomes an oval touching
    // all four edges of the 10 by 16 picture.
    return Picture(10, 16, [face](float u, float v) {
        const float r = std::hypot((u - 0.5f) * 2.0f, (v - 0.5f) * 2.0f);
        return r > 1.0f ? kClear : (r > 0.8f ? kBronzeDark : face);
    });
}

// A plus (or a minus) on a bronze square.
gfx9::ImageBgra Toggle(bool plus, bool lit) {
    return Picture(16, 16, [plus, lit](float u, float v) {
        const bool across = std::fabs(v - 0.5f) < 0.1f && std::fabs(u - 0.5f) < 0.32f;
        const bool down = plus && std::fabs(u - 0.5f) < 0.1f && std::fabs(v - 0.5f) < 0.32f;
        if (across || down) return Rgba{255, 255, 255, 255};
        return lit ? kBronzeLight : kBronze;
    });
}

enum class ButtonState { Normal, Lit, Disabled };

gfx9::ImageBgra ActionButton(Rgba disc, ButtonState state) {
    return Picture(32, 32, [disc, state](float u, float v) {
        const float edge = std::min(std::min(u, v), std::min(1.0f - u, 1.0f - v));
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        const Rgba face = state == ButtonState::Lit ? kBronzeLight : kBronze;
        if (edge < 0.06f) return kBronzeDark;
        // A disabled button ignores the disc's colour, so the disabled pictures of all the actions
        // look alike.
        if (r < 0.6f) return state == ButtonState::Disabled ? kGrey : (state == ButtonState::Lit ? Brighter(disc) : disc);
        return state == ButtonState::Disabled ? Rgba{80, 80, 80, 255} : face;
    });
}

gfx9::ImageBgra Coin() {
    return Picture(16, 16, [](float u, float v) {
        const float r = std::hypot(u - 0.5f, v - 0.5f) * 2.0f;
        if (r > 1.0f) return kClear;
        // The rim from 0.75 to 1 is two pixels wide at this size.
        return r > 0.75f ? kBronze : kGold;
    });
}

gfx9::ImageBgra CampaignPicture() {
    const Rgba sky{120, 160, 210, 255}, sea{30, 60, 110, 255}, ridge{90, 110, 60, 255}, wall{210, 200, 170, 255};
    return Picture(256, 160, [&](float u, float v) {
        // A smaller v is higher up: the ridge peaks at 0.30 where u is 0.65 and flattens towards
        // 0.55 on both sides.
        const float ridgeTop = 0.55f - 0.25f * std::exp(-std::pow((u - 0.65f) * 4.0f, 2.0f));
        const bool city = u > 0.58f && u < 0.72f && v > ridgeTop - 0.08f && v < ridgeTop + 0.02f;
        // The order of the tests layers the scene: the city's foot overlaps the ridge by 0.02, and
        // the ridge test alone would also claim the sea's rows.
        if (city) return wall;
        if (v > 0.8f) return sea;
        if (v > ridgeTop) return ridge;
        return sky;
    });
}

}  // namespace

bool WriteDialogArt(const std::string& folder) {
    bool ok = WriteArt(folder, "diplomacyhostile.png", StatusIcon(kRed));
    // The write stands before "&& ok" so that it still runs after an earlier failure; the other
    // way round, the first failure would skip all later pictures.
    ok = WriteArt(folder, "diplomacytruce.png", StatusIcon(kAmber)) && ok;
    ok = WriteArt(folder, "diplomacyalliance.png", StatusIcon(kGreen)) && ok;
    // The index is both the file name's digit and the highest lit segment, so bar 0 already shows
    // one segment and bar 7 all eight.
    for (int k = 0; k < 8; ++k) {
        ok = WriteArt(folder, ("diplomacyhostilitybar" + std::to_string(k) + ".png").c_str(), Bar(k, kRed)) && ok;
        ok = WriteArt(folder, ("diplomacyintimidationbar" + std::to_string(k) + ".png").c_str(), Bar(k, kBlue)) && ok;
    }
    ok = WriteArt(folder, "diplomacyexpandbtn.png", Toggle(true, false)) && ok;
    ok = WriteArt(folder, "diplomacyexpandbtnlit.png", Toggle(true, true)) && ok;
    ok = WriteArt(folder, "diplomacyhidebtn.png", Toggle(false, false)) && ok;
    ok = WriteArt(folder, "diplomacyhidebtnlit.png", Toggle(false, true)) && ok;
    const struct {
        const char* name;
        Rgba        disc;
    } buttons[] = {{"diplomacytrucebtn", kAmber}, {"diplomacyalliancebtn", kGreen}, {"diplomacyhostilebtn", kRed}};
    for (const auto& button : buttons) {
        const std::string name = button.name;
        ok = WriteArt(folder, (name + ".png").c_str(), ActionButton(button.disc, ButtonState::Normal)) && ok;
        ok = WriteArt(folder, (name + "lit.png").c_str(), ActionButton(button.disc, ButtonState::Lit)) && ok;
        ok = WriteArt(folder, (name + "disabled.png").c_str(), ActionButton(button.disc, ButtonState::Disabled)) && ok;
    }
    ok = WriteArt(folder, "pedia_Goldcoin.png", Coin()) && ok;
    ok = WriteArt(folder, "campaignhighlight.png", Picture(4, 4, [](float, float) { return Rgba{250, 170, 0, 70}; })) && ok;
    ok = WriteArt(folder, "campaignhalvoria.png", CampaignPicture()) && ok;
    return ok;
}

}  // namespace mkguiart
