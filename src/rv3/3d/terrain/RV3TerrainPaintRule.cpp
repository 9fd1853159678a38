/*
 * Loads a paint rule by reading its fields one after another; the statement order is the record
 * layout, so moving one line shifts what the later fields receive.
 */
#include "rv3/3d/terrain/RV3TerrainPaintRule.h"

#include "rv3/files/RV3File.h"

void RV3TerrainPaintRule::Read(RV3File& file) {
    const auto flag = [&file] { return file.ReadUInt8() != 0; };
    // An unsigned byte widened to the signed member: 0 to 255 after loading.
    value = file.ReadUInt8();
    heightTest = flag();
    maxHeight = file.ReadUInt32();
    minHeight = file.ReadUInt32();
    slopeTest = flag();
    maxSlope = file.ReadFloat();
    minSlope = file.ReadFloat();
    noiseTest = flag();
    invertNoise = flag();
    noiseScale = file.ReadFloat();
    noiseThreshold = file.ReadFloat();
    noiseSeed = file.ReadUInt32();
    noiseParameter = file.ReadUInt32();
    bandTest = flag();
    bandMin = file.ReadUInt32();
    bandMax = file.ReadUInt32();
    circleTest = flag();
    circleX = file.ReadUInt32();
    circleY = file.ReadUInt32();
    circleRadius = file.ReadUInt32();
    enabled = true;
}
