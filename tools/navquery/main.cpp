// navquery: loads a map file through the game's map loader, runs one path
// request from a start to a goal until it finishes and prints the route: the
// search's end state, its expansions, the regions it passes with the portals
// between them, the forest detour pieces and the segment chain. With --svg
// it also draws the regions by kind, the walls, the detour meshes, the
// portals and the chain.
//
//   navquery [--strings FOLDER] MAP X1 Y1 X2 Y2 [--ship] [--radius R] [--no-detours]
//            [--avoid-forests] [--svg OUT.svg]

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ToolStrings.h"
#include "base/RV3FourCC.h"
#include "game/app/settings/KVSettings.h"
#include "game/nav/KVPathRegion.h"
#include "game/nav/KVPathRegionGraph.h"
#include "game/nav/KVPathSearch.h"
#include "game/session/KVGame.h"
#include "game/session/KVMapLoadState.h"
#include "platform/fs/FileSystem.h"
#include "rv3/2d/RV3ArcSegment.h"
#include "rv3/2d/RV3PathSegment.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"

namespace {

// Returning 2 here lets Run report bad arguments with a single return statement, and keeps that
// status apart from the 1 it gives when the drawing cannot be written.
int Usage() {
    std::fputs("usage: navquery [--strings FOLDER] MAP X1 Y1 X2 Y2 [--ship] [--radius R] [--no-detours] "
               "[--avoid-forests] [--svg OUT.svg]\n",
               stderr);
    return 2;
}

// The request as ParseOptions fills it. The defaults stand for options that are not given; the map
// name and both points have none, so the values are complete only after ParseOptions has returned
// true.
struct Options {
    std::string map, svg;
    RV3Vector   start, goal;
    bool        ship = false;
    bool        detours = true;
    bool        avoidForests = false;
    float       radius = 0.3f;
};

// Accepts text only if strtof consumes all of it and the result is finite. "12.5" passes; "" fails
// because nothing was consumed, "12x" because end stops at the x, and "nan", "inf" or an
// overflowing "1e99" by the last test. value is overwritten even when the result is false.
bool Number(const std::string& text, float& value) {
    char* end = nullptr;
    value = std::strtof(text.c_str(), &end);
    return end != text.c_str() && *end == 0 && std::isfinite(value);
}

// Options and positional words may be mixed in any order, as the positional ones are gathered
// first and given their meaning by place at the end. A false result can leave options partly
// filled, so the caller must not go on with it.
bool ParseOptions(const std::vector<std::string>& args, Options& options) {
    std::vector<std::string> positional;
    for (std::size_t k = 0; k < args.size(); ++k) {
        const std::string& arg = args[k];
        if (arg == "--ship") {
            options.ship = true;
        } else if (arg == "--no-detours") {
            options.detours = false;
        } else if (arg == "--avoid-forests") {
            options.avoidForests = true;
        } else if (arg == "--radius") {
            // The index moves on before it is tested, and the tests short-circuit, so a --radius
            // at the very end fails without reading past args. Zero is an accepted radius, a
            // negative one is not.
            if (++k >= args.size() || !Number(args[k], options.radius) || options.radius < 0.0f) return false;
        } else if (arg == "--svg") {
            if (++k >= args.size()) return false;
            options.svg = args[k];
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            // Only words with two leading dashes count as unknown options. A negative coordinate
            // such as "-12.5" has one dash and so falls through to the positional words.
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    // Exactly the map and four coordinates: a missing or surplus word is refused before the
    // indexing below, which relies on the count.
    if (positional.size() != 5) return false;
    options.map = positional[0];
    return Number(positional[1], options.start.x) && Number(positional[2], options.start.y) &&
           Number(positional[3], options.goal.x) && Number(positional[4], options.goal.y);
}

// The attribute makes the compiler check each call's arguments against its format string, which a
// variadic function cannot do for itself.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
    va_list args, again;
    va_start(args, format);
    // The text is formatted twice, first to measure it and then to write it. The first vsnprintf
    // uses up args, so the second needs its own copy, taken beforehand.
    va_copy(again, args);
    const int size = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    // One extra byte holds the terminator that vsnprintf writes, and pop_back drops it again: "ab"
    // measures 2, is written into 3 bytes and ends as a string of 2. A negative size, which
    // reports a formatting error, is raised to 0 and gives an empty string.
    std::string text(static_cast<std::size_t>(std::max(size, 0)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    text.pop_back();
    return text;
}

std::string Point(const RV3Vector& p) { return Format("(%.3f, %.3f)", p.x, p.y); }

// The map's regions carry their file IDs; a detour mesh's temporary
// regions are named by their place in the mesh.
std::string RegionName(const KVGame& game, const KVPathSearch& search, const KVPathRegion* region) {
    if (!region) return "none";
    // The pointers are compared, not just the IDs: a region gets its plain number only if the
    // index holds this very object under that ID. A mesh region with an ID that the map also uses
    // is therefore not mistaken for the map's region.
    if (game.GetRegionIndex().GetRegionById(region->GetId()) == region) return Format("%d", region->GetId());
    // Pieces count from 1, to agree with the numbers PrintRoute lists them under, while regions
    // within a mesh count from 0. "mesh 2.0" is the first mesh region of the second piece.
    int piece = 1;
    for (const auto& detour : search.detourPieces) {
        int index = 0;
        for (const auto& mesh : detour->mesh) {
            if (mesh.get() == region) return Format("mesh %d.%d", piece, index);
            ++index;
        }
        ++piece;
    }
    return "?";
}

// Names appear in the order of the add calls below, joined by plus signs, so a region with the
// land and forest bits reads "land+forest". Bits without an add call are not shown.
std::string Kind(uint32_t flags) {
    std::string kind;
    const auto add = [&](uint32_t bit, const char* name) {
        if (!(flags & bit)) return;
        if (!kind.empty()) kind += '+';
        kind += name;
    };
    add(KVPathRegion::kLand, "land");
    add(KVPathRegion::kWater, "water");
    add(KVPathRegion::kForest, "forest");
    add(KVPathRegion::kEndOnly, "end-only");
    add(KVPathRegion::kCity, "city");
    add(KVPathRegion::kRestricted, "restricted");
    add(KVPathRegion::kBlocked, "blocked");
    return kind.empty() ? "none" : kind;
}

// Writes the whole report to out and changes nothing in the search. It copes with a search that
// found no route: missing regions print as "none", and a missing segment chain ends the report
// early.
void PrintRoute(const KVGame& game, const KVPathSearch& search, int frames, std::ostream& out) {
    out << "state " << search.state << ", failed " << (search.failed ? "yes" : "no") << ", expansions "
        << search.GetExpansions() << ", frames " << frames << "\n";
    out << "start region " << RegionName(game, search, search.startRegion) << ", goal region "
        << RegionName(game, search, search.goalRegion) << "\n";

    // The start region followed by the region each portal leads into, so N portals give N + 1
    // names.
    std::string regions = RegionName(game, search, search.startRegion);
    for (const KVPathRegionEdge* portal : search.portals)
        regions += " " + RegionName(game, search, portal->region);
    out << "regions passed: " << (search.startRegion ? regions : "none") << "\n";
    out << "portals: " << search.portals.size() << "\n";
    // A portal is the entered region's edge facing the region left.
    for (const KVPathRegionEdge* portal : search.portals)
        out << "  " << RegionName(game, search, portal->neighbour) << " -> " << RegionName(game, search, portal->region)
            << " (" << Kind(portal->region->GetFlags()) << "): edge " << portal->index << " " << Point(portal->GetStartPoint()) << "-" << Point(portal->GetEndPoint())
            << ", crossing " << Format("%.3f", portal->crossing) << " at " << Point(portal->GetCrossingPoint()) << "\n";

    out << "detour pieces: " << search.detourPieces.size() << "\n";
    int number = 1;
    for (const auto& piece : search.detourPieces) {
        std::string group;
        for (const KVPathRegion* region : piece->regions) group += " " + RegionName(game, search, region);
        out << "  piece " << number++ << ": group" << group << "\n";
        out << "    entry " << (piece->entryEdge ? Point(piece->entryPoint) : std::string("none (starts inside)"))
            << ", exit " << (piece->exitEdge ? Point(piece->exitPoint) : std::string("none (ends inside)")) << "\n";
        // The triangle list holds three entries for each triangle, so 12 entries are reported as 4
        // triangles.
        out << "    mesh " << piece->mesh.size() << " regions from " << piece->vertices.size() << " border points, "
            << piece->triangles.size() / 3 << " triangles\n";
    }

    const RV3PathSegment* chain = search.segments.get();
    if (!chain) {
        out << "segments: none\n";
        return;
    }
    int count = 0;
    // The chain is a linked list, walked once here because the count is printed ahead of the
    // segments themselves.
    for (const RV3PathSegment* s = chain; s; s = s->GetNext()) ++count;
    out << "segments: " << count << ", length " << Format("%.3f", chain->LengthToEnd()) << "\n";
    for (const RV3PathSegment* s = chain; s; s = s->GetNext()) {
        // The type tag is what makes the cast to an arc valid; only arcs have the centre and
        // radius printed here.
        if (s->GetSegmentType() == RV3PathSegment::Arc) {
            const auto& arc = static_cast<const RV3ArcSegment&>(*s);
            out << "  arc  " << Point(s->GetStart()) << " -> " << Point(s->GetEnd()) << " round "
                << Point(arc.GetCentre()) << Format(" r %.3f", arc.GetRadius());
        } else {
            out << "  line " << Point(s->GetStart()) << " -> " << Point(s->GetEnd());
        }
        out << Format(", length %.3f, from %.3f", s->GetLength(), s->GetStartDistance()) << "\n";
    }
    // This is the end of the chain itself, not the requested goal, so the two can be compared in
    // the output.
    RV3Vector end;
    chain->GetEndPoint(end);
    out << "ends at " << Point(end) << "\n";
}

// Colours by the flag that matters most to a mover.
const char* Fill(uint32_t flags) {
    // The order of the tests decides the colour when several flags are set: a blocked city is
    // grey, and a forest that is also restricted is green.
    if (flags & KVPathRegion::kBlocked) return "#5a5a5a";
    if (flags & KVPathRegion::kCity) return "#c0504d";
    if (flags & KVPathRegion::kForest) return "#4f8a3c";
    // The other flags are masked off first, so this matches water alone. A region with all the
    // terrain bits set goes to the next test, which gives the colour the key calls "shore".
    if ((flags & KVPathRegion::kTerrainMask) == KVPathRegion::kWater) return "#5b8fd0";
    if ((flags & KVPathRegion::kTerrainMask) == KVPathRegion::kTerrainMask) return "#9cc3d9";
    if (flags & KVPathRegion::kRestricted) return "#d9b35b";
    if (flags & KVPathRegion::kEndOnly) return "#c9a0dc";
    return "#e9e1c6";
}

// Turns map coordinates into picture coordinates and gathers the drawn elements in body. SVG
// paints in document order, so what is appended later covers what came before. DrawSvg initialises
// the fields by position, so their order must not change without changing it too.
struct Svg {
    float       minX, minY, scale;
    float       height;
    std::string body;

    float X(float x) const { return (x - minX) * scale; }
    // SVG's y axis points down, so the map is flipped to put larger y values at the top. With minY
    // 0, scale 10 and height 1000, y = 0 lands at 1000 and y = 100 at 0.
    float Y(float y) const { return height - (y - minY) * scale; }
    std::string Points(const std::vector<RV3Vector>& points) const {
        std::string text;
        for (const RV3Vector& p : points) text += Format("%s%.1f,%.1f", text.empty() ? "" : " ", X(p.x), Y(p.y));
        return text;
    }
    void Line(const RV3Vector& a, const RV3Vector& b, const char* style) {
        body += Format("<line x1=\"%.1f\" y1=\"%.1f\" x2=\"%.1f\" y2=\"%.1f\" %s/>\n", X(a.x), Y(a.y), X(b.x), Y(b.y),
                       style);
    }
};

std::vector<RV3Vector> Outline(const KVPathRegion& region) {
    return std::vector<RV3Vector>(region.GetPoints(), region.GetPoints() + region.GetCount());
}

// Builds the complete SVG document in memory. The layers go from the bottom up: regions, their
// IDs, detour meshes, walls, portals, the path and finally the two end markers; the key is kept
// apart and follows them.
std::string DrawSvg(const KVGame& game, const KVPathSearch& search, const Options& options) {
    // Starting from opposite infinities lets the first point set all four bounds without a special
    // case.
    float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const auto& region : game.GetRegionIndex().GetPathRegions())
        for (uint32_t k = 0; k < region->GetCount(); ++k) {
            const RV3Vector& p = region->GetPoint(k);
            minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
        }
    // The requested points widen the bounds too, so that a start or goal outside every region is
    // still in the picture.
    for (const RV3Vector& p : {options.start, options.goal})
        minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    const float span = std::max(maxX - minX, maxY - minY);
    // The margin is 5% of the longer side, added on all four sides. A map of 100 by 60 becomes 110
    // by 70, which gives a scale of about 9.09 and a drawing of about 1000 by 636 pixels.
    const float margin = 0.05f * span;
    minX -= margin, minY -= margin, maxX += margin, maxY += margin;
    // About 1,000 pixels across the longer side.
    const float scale = 1000.0f / std::max(maxX - minX, maxY - minY);
    Svg svg{minX, minY, scale, (maxY - minY) * scale, {}};
    const float width = (maxX - minX) * scale;
    // Room below the map for the key's two rows, whose baselines lie 25 and 55 pixels under it.
    const float legend = 70.0f;

    for (const auto& region : game.GetRegionIndex().GetPathRegions())
        svg.body += Format("<polygon points=\"%s\" fill=\"%s\" stroke=\"#8c8672\" stroke-width=\"1\"/>\n",
                           svg.Points(Outline(*region)).c_str(), Fill(region->GetFlags()));
    // Region IDs, where they stay legible.
    if (game.GetRegionIndex().GetPathRegions().size() <= 200)
        for (const auto& region : game.GetRegionIndex().GetPathRegions()) {
            const RV3Vector& c = region->GetCentre();
            svg.body += Format("<text x=\"%.1f\" y=\"%.1f\" fill=\"#6b6656\" font-size=\"12\" "
                               "text-anchor=\"middle\">%d</text>\n",
                               svg.X(c.x), svg.Y(c.y) + 16.0f, region->GetId());
        }
    for (const auto& piece : search.detourPieces)
        for (const auto& region : piece->mesh)
            svg.body += Format("<polygon points=\"%s\" fill=\"none\" stroke=\"#1d3d12\" stroke-width=\"2\" "
                               "stroke-dasharray=\"4 3\"/>\n",
                               svg.Points(Outline(*region)).c_str());
    // Walls: every side with nothing across it.
    for (const auto& region : game.GetRegionIndex().GetPathRegions())
        for (uint32_t k = 0; k < region->GetCount(); ++k) {
            const KVPathRegionEdge& edge = *region->GetEdge(k);
            if (!edge.neighbour) svg.Line(edge.GetStartPoint(), edge.GetEndPoint(), "stroke=\"#222\" stroke-width=\"5\"");
        }
    for (const KVPathRegionEdge* portal : search.portals) {
        svg.Line(portal->GetStartPoint(), portal->GetEndPoint(), "stroke=\"#f39c12\" stroke-width=\"4\"");
        const RV3Vector c = portal->GetCrossingPoint();
        svg.body += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"5\" fill=\"#f39c12\" stroke=\"#222\"/>\n", svg.X(c.x),
                           svg.Y(c.y));
    }
    if (const RV3PathSegment* chain = search.segments.get()) {
        std::vector<RV3Vector> points;
        const float total = chain->LengthToEnd();
        // Arcs are drawn by sampling the chain at even distances. A step is at least half a pixel,
        // and at least 1/2000 of the length, which bounds the number of points. For a length of
        // 100 at scale 9.09 the half pixel wins: 0.055 against 0.05, or about 1,800 points.
        const float step = std::max(total / 2000.0f, 0.5f / scale);
        for (float d = 0.0f; d < total; d += step) {
            RV3Vector p;
            chain->PositionAtDistance(d, p);
            points.push_back(p);
        }
        // The loop stops short of the full length, so the exact end is added by itself. For a
        // chain of no length it is the only point.
        RV3Vector end;
        chain->GetEndPoint(end);
        points.push_back(end);
        svg.body += Format("<polyline points=\"%s\" fill=\"none\" stroke=\"#c0392b\" stroke-width=\"4\" "
                           "stroke-linejoin=\"round\"/>\n",
                           svg.Points(points).c_str());
    }
    svg.body += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"8\" fill=\"#fff\" stroke=\"#c0392b\" stroke-width=\"3\"/>\n",
                       svg.X(options.start.x), svg.Y(options.start.y));
    svg.body += Format("<circle cx=\"%.1f\" cy=\"%.1f\" r=\"8\" fill=\"#c0392b\" stroke=\"#222\" stroke-width=\"2\"/>\n",
                       svg.X(options.goal.x), svg.Y(options.goal.y));

    // The key below the map.
    std::string key;
    float x = 10.0f;
    const float y = svg.height + 25.0f;
    // Adds one coloured box with its name and moves x on for the next, by an estimated 8.5 pixels
    // a letter: "land" takes 30 + 34 = 64, so the next box starts at 74. The box is set 14 pixels
    // higher than the text because a rect is placed by its top and a text by its baseline.
    const auto swatch = [&](const char* fill, const char* name, const char* extra = "") {
        key += Format("<rect x=\"%.0f\" y=\"%.0f\" width=\"18\" height=\"18\" fill=\"%s\" stroke=\"#8c8672\" %s/>"
                      "<text x=\"%.0f\" y=\"%.0f\">%s</text>\n",
                      x, y - 14.0f, fill, extra, x + 24.0f, y, name);
        x += 30.0f + 8.5f * static_cast<float>(std::string(name).size());
    };
    swatch("#e9e1c6", "land");
    swatch("#4f8a3c", "forest");
    swatch("#5b8fd0", "water");
    swatch("#9cc3d9", "shore");
    swatch("#c0504d", "city");
    swatch("#5a5a5a", "blocked");
    swatch("#d9b35b", "restricted");
    swatch("#c9a0dc", "end-only");
    const float y2 = y + 30.0f;
    key += Format("<line x1=\"10\" y1=\"%.0f\" x2=\"40\" y2=\"%.0f\" stroke=\"#222\" stroke-width=\"5\"/>"
                  "<text x=\"46\" y=\"%.0f\">wall</text>\n",
                  y2 - 5, y2 - 5, y2);
    key += Format("<line x1=\"100\" y1=\"%.0f\" x2=\"130\" y2=\"%.0f\" stroke=\"#f39c12\" stroke-width=\"4\"/>"
                  "<text x=\"136\" y=\"%.0f\">portal, crossing</text>\n",
                  y2 - 5, y2 - 5, y2);
    key += Format("<line x1=\"270\" y1=\"%.0f\" x2=\"300\" y2=\"%.0f\" stroke=\"#1d3d12\" stroke-dasharray=\"4 3\"/>"
                  "<text x=\"306\" y=\"%.0f\">detour mesh</text>\n",
                  y2 - 5, y2 - 5, y2);
    key += Format("<line x1=\"410\" y1=\"%.0f\" x2=\"440\" y2=\"%.0f\" stroke=\"#c0392b\" stroke-width=\"4\"/>"
                  "<text x=\"446\" y=\"%.0f\">path (start open, goal filled)</text>\n",
                  y2 - 5, y2 - 5, y2);

    std::ostringstream out;
    // A tall, narrow map can be much less wide than the key, whose first row reaches to about x =
    // 667, so the picture is never narrower than 720 pixels.
    out << Format("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\" "
                  "font-family=\"sans-serif\" font-size=\"14\">\n",
                  std::max(width, 720.0f), svg.height + legend, std::max(width, 720.0f), svg.height + legend)
        << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
        << svg.body << key << "</svg>\n";
    return out.str();
}

// Sets up just enough of the game to load one map, runs the request and reports it. The status is
// 2 for bad arguments and 1 if the drawing cannot be written; a search that fails or does not
// finish still gives 0, so a script must read the printed state.
int Run(std::vector<std::string> args) {
    // This has to come before ParseOptions, which does not know --strings and would refuse it as
    // an unknown option.
    toolsupport::LoadStringTables(args);
    Options options;
    if (!ParseOptions(args, options)) return Usage();

    // The map's folder is mounted as the game's data, so the loader opens
    // the map by its name as it opens the game's own.
    const std::filesystem::path path(options.map);
    // "maps/a.map" gives the folder "maps"; a bare "a.map" has no parent path, so the current
    // folder is mounted.
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : std::string(".");
    RV3App app;
    app.AdoptFileManager(std::make_unique<RV3FileManager>(&app.GetStrings()));
    app.GetFileManager()->Mount(std::make_unique<RV3Win32FileSystem>(ToWide(folder)), RV3MakeFourCC("DATA"));
    app.AdoptGame(std::make_unique<KVGame>(&app));
    KVGame& game = *static_cast<KVGame*>(app.GetGame());
    KVPathRegionGraph& graph = game.MakePathRegionGraph();
    KVSettings settings;
    settings.AvoidForestPaths = options.avoidForests;
    // The game is handed the address of a local variable. settings is declared after app and so
    // destroyed before it, which is why the pointer is cleared again before returning.
    game.SetSettings(&settings);

    KVMapLoadState load(path.filename().string());
    // Every step but starting the terrain's drawing, which needs a display.
    while (load.step < KVMapLoadState::kLastStep) {
        if (load.step == 15) ++load.step;
        // The loop depends on LoadMap to move load.step on; the only step advanced here is the
        // skipped one.
        game.LoadMap(load);
    }

    std::printf("map %s: %zu path regions\n", path.filename().string().c_str(), game.GetRegionIndex().GetPathRegions().size());
    std::printf("request %s -> %s, %s, radius %.3f, detours %s, avoid forests %s\n", Point(options.start).c_str(),
                Point(options.goal).c_str(), options.ship ? "ship" : "land", options.radius,
                options.detours ? "on" : "off", options.avoidForests ? "on" : "off");
    KVPathSearch* search = graph.RequestPath(options.start, options.goal, options.ship, options.radius, true, true,
                                             options.detours, nullptr, "navquery");
    // A search finishes within a few frames; the bound only stops a loop.
    int frames = 0;
    while (search->state != KVPathSearch::kFinished && frames < 1000) {
        // Each pass stands for one frame of 16 milliseconds, so the bound of 1000 passes is 16
        // seconds of game time. A search still unfinished by then is reported as it stands.
        graph.Think(0.016f);
        ++frames;
    }
    std::ostringstream route;
    // The report goes out before the drawing is made, so it is there even when the SVG file cannot
    // be written.
    PrintRoute(game, *search, frames, route);
    std::fputs(route.str().c_str(), stdout);

    int result = 0;
    if (!options.svg.empty() &&
        !plat::fs::WriteFileReplacing(plat::fs::Current(), options.svg, DrawSvg(game, *search, options))) {
        std::fprintf(stderr, "navquery: cannot write %s\n", options.svg.c_str());
        result = 1;
    }
    // The report and the drawing both read the search, so its reference is given up only after
    // them; search must not be used from here on.
    search->ReleaseReference();
    graph.Think(0.016f);
    game.SetSettings(nullptr);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    // The two pointers form a range over the arguments without the program's name, from which the
    // vector of strings for Run is built.
    return toolsupport::RunReportingErrors("navquery", [&] { return Run({argv + 1, argv + argc}); });
}
