#pragma once
// A user's Settings.xml for program runs that draw with the software
// rasteriser: a screen smaller than the desktop's and none of the shadow,
// effects, reflection or refraction passes that its defaults turn on. The
// rasteriser's time goes with those pixels; what such a run checks reads
// fractions of the picture or the layout's own places.

namespace kvtest {

inline constexpr const char* kSmallScreenSettings =
    "<Settings><Windowed>true</Windowed><Resolution><x>800</x><y>600</y></Resolution>"
    "<ShadowMap>false</ShadowMap><ShadowVolumes>false</ShadowVolumes>"
    "<EffectsMapSize>0</EffectsMapSize><WaterEffectsMapSize>0</WaterEffectsMapSize>"
    "<CityReflections>false</CityReflections><TerrainReflections>false</TerrainReflections>"
    "<UnitReflections>false</UnitReflections><GroundCoverReflections>false</GroundCoverReflections>"
    "<CityRefractions>false</CityRefractions><TerrainRefractions>false</TerrainRefractions>"
    "<UnitRefractions>false</UnitRefractions><GroundCoverRefractions>false</GroundCoverRefractions>"
    "</Settings>\n";

}  // namespace kvtest
