#pragma once
// A colour gradient: positions from 0 (top of a line) to 1 (bottom) mapped
// to colours held as 0xAARRGGBB words (bytes blue, green, red, alpha in
// memory, the layout of page textures).
//
// Text form: comma-separated stops, each a decimal percentage and a colour
// text ("#" or "x" and 3, 4, 6 or 8 hexadecimal digits): "0#fff,100#000".
// A lone colour is the stop at 0. The percentage is counted in 8 bits, as
// markup written for the engine expects, so "300#fff" is the stop at 0.44.

#include <cstdint>
#include <map>
#include <string>

class RV3ColourRamp {
public:
    // Opaque white at 0.
    RV3ColourRamp() : RV3ColourRamp(255, 255, 255, 255) {}
    // One stop at 0.
    RV3ColourRamp(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);

    // Clears the ramp and leaves one stop at 0.
    void Set(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    // Replaces the ramp by the stops of the text; text without a colour leaves it empty.
    void Parse(const std::string& text);
    void Parse(const std::wstring& text);

    // The colour at height v above the baseline of a line whose extent runs
    // from top down to bottom (pixels above the baseline, top > bottom).
    uint32_t GetColour(int32_t top, int32_t bottom, int32_t v) const;

    // The colour stored at position, opaque black made there when it was missing.
    uint32_t& operator[](float position);

    bool operator==(const RV3ColourRamp& other) const { return stops == other.stops; }

    std::map<float, uint32_t> stops;
};
