#pragma once
// A circle of the map where one ambient sound is heard: the map file holds
// it, the game owns it with its map, and the ambient sound it names (by
// place in the sound designer's list) keeps it in its region tree while the
// game holds it. Map points are (x, y) in map units.

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

class KVEnvSoundRegion {
public:
    struct Point {
        float x = 0.0f, y = 0.0f;
    };

    KVEnvSoundRegion() = default;
    KVEnvSoundRegion(float x, float y, float radius, uint8_t soundIndex, std::string name = {})
        : x(x), y(y), radius(radius), name(std::move(name)), soundIndex(soundIndex) {}

    // A point on the circle is outside.
    bool Contains(Point p) const {
        const float dx = p.x - x, dy = p.y - y;
        return radius * radius > dx * dx + dy * dy;
    }
    // Negative inside.
    float EdgeDistance(Point p) const { return std::hypot(p.x - x, p.y - y) - radius; }
    // The centre itself for the centre.
    Point ClosestPoint(Point p) const {
        const float dx = p.x - x, dy = p.y - y;
        const float length = std::hypot(dx, dy);
        if (!(length > 0.0f)) return {x, y};
        return {x + radius * dx / length, y + radius * dy / length};
    }

    float       x = 0.0f;
    float       y = 0.0f;
    float       radius = 0.0f;
    std::string name;
    uint8_t     soundIndex = 0;
};
