#pragma once
// One paint rule of the map: which texture index a patch's vertices get when
// they pass the rule's switched-on tests (band, height, circle, slope, noise).
//
// Map-file record (little-endian, no padding, 59 bytes; the enabled flag is
// not stored, a flag byte is true when non-zero):
//   u8 value, u8 height test, u32 max height, u32 min height, u8 slope test,
//   f32 max slope, f32 min slope, u8 noise test, u8 invert noise,
//   f32 noise scale, f32 noise threshold, u32 noise seed, u32 noise parameter,
//   u8 band test, u32 band min, u32 band max, u8 circle test, u32 circle x,
//   u32 circle y, u32 circle radius

#include <cstdint>

class RV3File;

class RV3TerrainPaintRule {
public:
    // Reads one record as laid out above and sets enabled.
    void Read(RV3File& file);

    int32_t  value = 0;
    bool     enabled = false;
    bool     noiseTest = false;
    uint32_t noiseSeed = 0;
    float    noiseThreshold = 0.0f;
    uint32_t noiseParameter = 0;
    float    noiseScale = 0.0f;
    bool     invertNoise = false;
    bool     heightTest = false;
    uint32_t maxHeight = 0;
    uint32_t minHeight = 0;
    bool     slopeTest = false;
    float    maxSlope = 0.0f;
    float    minSlope = 0.0f;
    bool     bandTest = false;
    uint32_t bandMin = 0;
    uint32_t bandMax = 0;
    bool     circleTest = false;
    uint32_t circleX = 0;
    uint32_t circleY = 0;
    uint32_t circleRadius = 0;
};
