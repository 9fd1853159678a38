// The developer text over the world while the debug switch is on: the
// calendar, the camera, the map point under the mouse, and one section the
// draw flags choose (sound, music or resource statistics).

#include <cmath>
#include <string>

#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAISession.h"
#include "game/camera/CameraLogic.h"
#include "game/scenes/KVEntityWorldScene.h"
#include "game/session/KVGame.h"
#include "game/session/KVSessionSound.h"
#include "game/world/KVSessionConstants.h"
#include "platform/gfx9/Gfx9Types.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/3d/shader/RV3ShaderManager.h"
#include "rv3/3d/terrain/RV3TerrainEngine.h"
#include "rv3/app/RV3App.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/text/RV3DebugFont.h"
#include "rv3/resources/RV3Resource.h"
#include "rv3/resources/RV3ResourceManager.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

// The text rectangle starts empty at this corner: DrawDebugText uses the same pair for right and
// bottom, then passes it to Measure before drawing.
constexpr int32_t kDebugTextLeft = 10;
constexpr int32_t kDebugTextTop = 40;
constexpr uint32_t kDebugTextColour = 0xFFFFFFFFu;
// Compared with GetKind when the loaded patch buffers are counted; the resource name must match as
// well.
constexpr int32_t kPatchBufferKind = 5;
// Position plus one texture coordinate set: the second shared vertex pool.
constexpr uint32_t kPositionTexFormat = 258;

// The two sound lines every sound section starts with.
void AppendSoundHeader(std::string& text, uint32_t soundTime, float eyeHeight, const KVSessionSound& sound) {
    // The relative altitude stops at zero when the eye is level with or under the ground. An eye
    // at 12.0 over ground at 3.5 prints 8.5, while an eye at 2.0 over the same ground prints 0.0.
    const float ground = sound.GetDebugTerrainHeight();
    const float above = eyeHeight > ground ? eyeHeight - ground : 0.0f;
    text += FormatString("\nSound Time: %d, Altitude: %.1fkm, Terrain Height: %.1fkm Relative Alt: %.1fkm\n",
                         static_cast<int>(soundTime), eyeHeight, ground, above);
    text += FormatString("Primary Sound Strength: %.1f\n", sound.GetDebugPrimaryStrength());
}

// Prints total and free in the first bracket, then chunks, free chunks and largest in the second.
// It adds no line break, so the caller ends the line.
void AppendPoolLine(std::string& text, const char* name, uint32_t total, uint32_t free, uint32_t chunks,
                    uint32_t freeChunks, uint32_t largest) {
    text += FormatString("%s: (%d/%d) (%d/%d/%d)", name, static_cast<int>(total), static_cast<int>(free),
                         static_cast<int>(chunks), static_cast<int>(freeChunks), static_cast<int>(largest));
}

}  // namespace

// Missing objects shorten the text or print as zeros, so whatever was built up to that point is
// still returned. The sections exclude one another: the first matching draw flag in the chain
// wins, and the resource statistics show when none of them is set.
std::string KVEntityWorldScene::BuildDebugText() const {
    std::string text;
    text.reserve(256);
    if (!m_game) return text;
    const KVGame& game = *m_game;
    const float year = game.GetTuning().daysInYear;
    const float day = m_game->GetGameTime().GetDay();
    // A year length of zero would break both the remainder and the divisions below, so each is
    // guarded. With 360 days in a year, day 450 gives day-of-year 90, and 90 / (360 / 4) prints as
    // season 1.00.
    const float dayOfYear = year > 0.0f ? std::fmod(day, year) : 0.0f;
    const float multiplier = m_game->GetGameTime().GetTimeRate();
    text += FormatString("Day: %.5f, %.1f, Season: %0.2f, Year: %.0f, Mult: %.2f\n", day, dayOfYear,
                         year > 0.0f ? dayOfYear / (year / 4.0f) : 0.0f, year > 0.0f ? day / year : 0.0f,
                         multiplier);

    const CameraLogic* logic = GetCameraLogic();
    const RV3Camera*   camera = ViewCamera();
    // Kept for the sound sections too, which measure the relative altitude from the same value.
    const float        eyeHeight = camera ? camera->GetPosition().y : 0.0f;
    text += FormatString("Zoom Pos: %.2f, Cam Alt: %.2f\n", logic ? logic->GetZoom() : 0.0f, eyeHeight);

    float mouse[2];
    float height = 0.0f;
    GetMouseMapPos(mouse, &height);
    text += FormatString("Map Pos: %.2f, %.2f Alt: %.2f\n", mouse[0], mouse[1], height);
    // These stay zero without a terrain, and the patch line then prints zeros instead of being
    // left out.
    uint32_t column = 0, row = 0, sampleColumn = 0, sampleRow = 0;
    if (const RV3TerrainEngine* terrain = game.GetTerrain())
        terrain->WorldToPatchVertex(mouse[0], mouse[1], column, row, sampleColumn, sampleRow);
    text += FormatString("Patch: %d, %d  Offset: %d, %d\n", static_cast<int>(column), static_cast<int>(row),
                         static_cast<int>(sampleColumn), static_cast<int>(sampleRow));

    const KVSessionSound* sound = game.GetSoundDesigner();
    const RV3SoundManager* soundManager = m_app ? m_app->GetSoundManager() : nullptr;
    // Reads as time 0 when there is no application or no sound manager; the sound sections are
    // still written.
    const uint32_t soundTime = soundManager ? soundManager->GetCurrentTime() : 0;
    if (drawFlags & kDrawAudioEnv) {
        // Without a sound designer the calendar, camera and map lines are still returned.
        if (!sound) return text;
        AppendSoundHeader(text, soundTime, eyeHeight, *sound);
        for (const KVSessionSound::DebugRegion& region : sound->GetDebugRegions()) {
            // A distance equal to the range already counts as outside. The layers are listed in
            // both cases, so a region out of range still shows them.
            if (region.distance >= region.range)
                text += FormatString("\n%s - Dist: Outside Range", region.name.c_str());
            else
                text += FormatString("\n%s - Dist: %.1fkm", region.name.c_str(), region.distance);
            for (const std::string& layer : region.layers) text += layer;
        }
    } else if (drawFlags & (kDrawAudioUnits | kDrawAudioBuildings)) {
        // Units and buildings share one section: either flag lists every debug sound event, with
        // no filtering by flag.
        if (!sound) return text;
        AppendSoundHeader(text, soundTime, eyeHeight, *sound);
        for (int32_t event = 0; event < KVSessionSound::kDebugSoundEvents; ++event)
            text += sound->DescribeSoundEvent(event);
    } else if (drawFlags & kDrawMusic) {
        if (!sound) return text;
        text += sound->DescribeMusic();
        text += sound->DescribeComposer();
    } else if (drawFlags & kDrawAIActions) {
        text += "\n";
        game.GetAISession().Pools().DescribeTasks(text, game);
    } else {
        // Walks the whole resource list each time the text is built. Only cached resources of the
        // right kind count, and rfind with position 0 accepts a name only if it begins with
        // "Patch", without searching further along it.
        int patchBuffers = 0;
        const RV3ResourceManager* resources = m_app ? m_app->GetResourceManager() : nullptr;
        if (resources)
            for (const auto& resource : resources->GetResources())
                if (resource && resource->GetKind() == kPatchBufferKind && resource->IsCached() &&
                    resource->GetName().rfind("Patch", 0) == 0)
                    ++patchBuffers;
        const RV3TerrainEngine* terrain = game.GetTerrain();
        text += FormatString("Patches Loaded: %d, Patches Visible: %d, Patch VBs: %d\n",
                             static_cast<int>(game.GetRegionIndex().GetWorldPatches().size()),
                             static_cast<int>(terrain ? terrain->visibleCount : 0), patchBuffers);
        // Zeroed so that a missing resource manager prints (0/0) (0/0/0) instead of stale numbers.
        // The same holds for the two arrays below.
        uint32_t s[5] = {};
        if (resources) resources->GetSharedVBStats(0, s[0], s[1], s[2], s[3], s[4]);
        AppendPoolLine(text, "Flex", s[0], s[1], s[2], s[3], s[4]);
        text += "\n";
        uint32_t t[5] = {};
        if (resources) resources->GetSharedVBStats(kPositionTexFormat, t[0], t[1], t[2], t[3], t[4]);
        AppendPoolLine(text, "Tex", t[0], t[1], t[2], t[3], t[4]);
        text += "\n";
        uint32_t i[5] = {};
        if (resources) resources->GetSharedIBStats(i[0], i[1], i[2], i[3], i[4]);
        AppendPoolLine(text, "IB", i[0], i[1], i[2], i[3], i[4]);
    }
    return text;
}

// Binds the font's own state outside the scene's passes, so DrawScreen calls this last and forgets
// the stream record afterwards.
void KVEntityWorldScene::DrawDebugText() {
    if (!debugFont) return;
    // A pixel shader left by an earlier pass would otherwise still be bound when the font draws.
    if (RV3ShaderManager* manager = m_app ? m_app->GetShaderManager() : nullptr) manager->SetPixelShader(nullptr);
    const std::string text = BuildDebugText();
    gfx9::RECT rect{kDebugTextLeft, kDebugTextTop, kDebugTextLeft, kDebugTextTop};
    debugFont->Measure(text, rect);
    debugFont->Draw(text, rect, kDebugTextColour);
}
