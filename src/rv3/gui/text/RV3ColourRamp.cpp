/*
 * Parses gradient text into colour stops and blends between them for a given pixel height. Both
 * Parse overloads share ParseRamp, which collects digits until a colour begins and then colour
 * characters until a comma. GetColour turns the height into a position from 0 to 1 and mixes the
 * two neighbouring stops channel by channel.
 */
#include "rv3/gui/text/RV3ColourRamp.h"

#include <algorithm>

#include "rv3/xml/RV3Color.h"

namespace {

uint32_t PackBytes(uint32_t red, uint32_t green, uint32_t blue, uint32_t alpha) {
    return (alpha << 24) | (red << 16) | (green << 8) | blue;
}

template <class Char>
void ParseRamp(const std::basic_string<Char>& text, std::map<float, uint32_t>& stops) {
    stops.clear();
    bool         readingColour = false;
    uint8_t      count = 0;
    std::basic_string<Char> colourText;
    // Stores the collected colour under its percentage; a later stop at the same percentage
    // replaces the earlier one.
    auto commit = [&] {
        RV3Color colour;
        if constexpr (sizeof(Char) == 1)
            colour.Parse(colourText);
        else
            colour.ParseWide(colourText);
        stops[static_cast<float>(count) / 100.0f] = ColourToARGB(colour.red, colour.green, colour.blue, colour.alpha);
    };
    // For "50#f00,100#000" the comma stores the first colour at 0.5 and resets the count. No comma
    // follows the second, so the commit after the loop stores it at 1.
    for (const Char c : text) {
        if (!readingColour) {
            if (c == '#' || c == 'x') {
                readingColour = true;
                colourText.assign(1, c);
            } else if (c >= '0' && c <= '9') {
                count = static_cast<uint8_t>(count * 10 + (c - '0'));
            }
        } else if (c == ',') {
            commit();
            readingColour = false;
            count = 0;
        } else {
            colourText.push_back(c);
        }
    }
    if (readingColour) commit();
}

uint32_t Channel(uint32_t colour, int shift) { return (colour >> shift) & 0xFF; }

}  // namespace

RV3ColourRamp::RV3ColourRamp(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) { Set(red, green, blue, alpha); }

void RV3ColourRamp::Set(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha) {
    stops.clear();
    stops[0.0f] = PackBytes(red, green, blue, alpha);
}

void RV3ColourRamp::Parse(const std::string& text) { ParseRamp(text, stops); }
void RV3ColourRamp::Parse(const std::wstring& text) { ParseRamp(text, stops); }

uint32_t& RV3ColourRamp::operator[](float position) {
    return stops.try_emplace(position, PackBytes(0, 0, 0, 255)).first->second;
}

uint32_t RV3ColourRamp::GetColour(int32_t top, int32_t bottom, int32_t v) const {
    // An empty ramp gives 0, which is fully transparent black.
    if (stops.empty()) return 0;
    if (stops.size() == 1) return stops.begin()->second;
    // With top 12, bottom -4 and v 8 this is 4 / 16 = 0.25. Equal top and bottom would divide by
    // zero, so they count as position 0.
    float t = top == bottom ? 0.0f : static_cast<float>(top - v) / static_cast<float>(top - bottom);
    t = std::clamp(t, 0.0f, 1.0f);
    // Finds the first stop at or after t; outside the range of the stops the nearest end colour is
    // used unmixed.
    const auto found = stops.lower_bound(t);
    if (found == stops.begin()) return found->second;
    if (found == stops.end()) return std::prev(found)->second;
    const auto before = std::prev(found);
    // Map keys are distinct, so the divisor is not zero. Between white at 0 and black at 1, t =
    // 0.25 gives 255 * 0.75 = 191.25 for red, green and blue, cut to 191.
    const float l = (t - before->first) / (found->first - before->first);
    uint32_t result = 0;
    for (int shift : {0, 8, 16, 24}) {
        const float mixed = static_cast<float>(Channel(before->second, shift)) * (1.0f - l) +
                            static_cast<float>(Channel(found->second, shift)) * l;
        result |= (static_cast<uint32_t>(mixed) & 0xFF) << shift;
    }
    return result;
}
