/*
 * Turns a line-based text of settings into a checked GroupPlotSettings, or throws a runtime_error
 * at the first problem. Each line holds a key and its numbers, which the helpers take from one
 * shared stream, so leftover words show up as an error. Checks that need the whole input, such as
 * required keys, run after the last line.
 */
#include "GroupPlotInput.h"

#include <cmath>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

// Takes the next word from the stream and accepts it only if all of it is a number within
// ±kMaxCoordinate.
float ReadCoordinate(std::istringstream& in, const std::string& key, int line) {
    std::string word;
    if (!(in >> word)) throw std::runtime_error("line " + std::to_string(line) + ": " + key + " needs more numbers");
    std::size_t used = 0;
    float value = 0.0f;
    try {
        value = std::stof(word, &used);
    } catch (const std::exception&) {
        // A word is never empty here, so zero fails the length test below, as "12abc" does with 2
        // of 5 characters used.
        used = 0;
    }
    if (used != word.size() || !std::isfinite(value) || std::fabs(value) > GroupPlotSettings::kMaxCoordinate)
        throw std::runtime_error("line " + std::to_string(line) + ": " + key + ": not a coordinate: " + word);
    return value;
}

RV3Vector ReadPoint(std::istringstream& in, const std::string& key, int line) {
    const float x = ReadCoordinate(in, key, line);
    return {x, ReadCoordinate(in, key, line)};
}

}  // namespace

GroupPlotSettings ReadGroupPlotSettings(std::istream& file) {
    GroupPlotSettings settings;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        // Without a '#', find gives npos and substr keeps the whole line.
        text = text.substr(0, text.find('#'));
        std::istringstream in(text);
        std::string key;
        // Blank and comment-only lines are skipped but still counted, so error messages keep the
        // true line number.
        if (!(in >> key)) continue;
        // A repeated key overwrites the earlier values.
        if (key == "position") {
            settings.position = ReadPoint(in, key, line);
            settings.hasPosition = true;
        } else if (key == "facing") {
            settings.facing = ReadPoint(in, key, line);
            settings.hasFacing = true;
        } else if (key == "goal") {
            settings.goal = ReadPoint(in, key, line);
            settings.hasGoal = true;
        } else if (key == "drag") {
            settings.dragFrom = ReadPoint(in, key, line);
            settings.dragTo = ReadPoint(in, key, line);
            settings.hasDrag = true;
        } else if (key == "units") {
            const float units = ReadCoordinate(in, key, line);
            if (units < 1.0f || units > static_cast<float>(GroupPlotSettings::kMaxUnits) || units != std::floor(units))
                throw std::runtime_error("line " + std::to_string(line) + ": units: not a count from 1 to 200");
            settings.units = static_cast<uint32_t>(units);
        } else {
            throw std::runtime_error("line " + std::to_string(line) + ": unknown setting: " + key);
        }
        std::string rest;
        if (in >> rest) throw std::runtime_error("line " + std::to_string(line) + ": " + key + ": too many values");
    }
    if (!settings.hasPosition) throw std::runtime_error("no position given");
    if (!settings.hasFacing) throw std::runtime_error("no facing given");
    const float length = std::hypot(settings.facing.x, settings.facing.y);
    if (!(length > 0.0f)) throw std::runtime_error("the facing is zero");
    // Scales the facing to length 1: "facing 3 4" has length 5 and becomes 0.6, 0.8.
    settings.facing = {settings.facing.x / length, settings.facing.y / length};
    if (!settings.hasGoal) settings.goal = settings.position;
    if (settings.hasDrag && settings.dragFrom == settings.dragTo) throw std::runtime_error("the drag line is empty");
    return settings;
}
