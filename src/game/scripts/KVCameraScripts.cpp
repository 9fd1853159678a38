// The camera commands' runs, on the game's camera controller.

#include <cmath>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "game/brigades/KVBrigade.h"
#include "game/camera/CameraLogic.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/scripts/KVCameraScriptCommands.h"
#include "game/scripts/KVSaveCaptionScriptCommands.h"
#include "game/scripts/KVScriptContext.h"
#include "game/scripts/KVScriptHost.h"
#include "game/world/KVWorldFactions.h"
#include "game/world/KVWorldObjects.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3LexicalCast.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/core/RV3Vector3D.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/script/RV3Script.h"
#include "rv3/script/RV3ScriptHost.h"
#include "rv3/script/RV3ScriptManager.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The script context and its camera controller, or nulls: a command without both does nothing.
struct CameraTarget {
    // Null unless the script has a game context. camera also stays null when the context's
    // controller is not a CameraLogic, since the dynamic_cast then gives null.
    KVScriptContext* context = nullptr;
    CameraLogic*     camera = nullptr;

    // Both pointers must be there, so the commands can test the whole struct once and then
    // dereference either member freely.
    explicit operator bool() const { return context && camera; }
};

// Looked up anew in each run rather than kept in the command, so a command holds no pointer into
// the game between runs.
CameraTarget FindCamera(const RV3Script* script) {
    CameraTarget found;
    found.context = KVScriptHost::ContextOf(script);
    if (found.context) found.camera = dynamic_cast<CameraLogic*>(found.context->GetCameraLogic());
    return found;
}

// The game scene the moves are made in; none raises the string table's text.
RV3EntityGUIScene* RequireScene(KVScriptContext& context) {
    // Called after the FindCamera test, which keeps two cases apart: no game is a quiet kFailed, a
    // game without a scene is an exception. Several callers drop the result and want only this
    // check.
    RV3EntityGUIScene* scene = context.GetGameScene();
    if (!scene) RV3_THROW(RV3Exception, GetLanguageText("Strings::ScriptExceptionNoScene"), "KVScripts");
    return scene;
}

// Puts the text in place of the first "%s", so "Object not found: %s" with "gate" becomes "Object
// not found: gate". The message must contain "%s": without it find gives npos and replace throws
// std::out_of_range.
std::wstring WithText(const wchar_t* message, const std::string& text) {
    std::wstring out(message);
    out.replace(out.find(L"%s"), 2, ToWide(text));
    return out;
}

// The object "-obj" names: "%playercapital", an ID (the whole text a number) or a script tag.
KVCmdObject::Ref FindCameraObject(KVScriptContext& context, const std::string& text) {
    // A leading '%' marks a macro, so a script tag beginning with '%' cannot be reached from here.
    // Any word but "playercapital" is an error, not an empty result.
    if (!text.empty() && text[0] == '%') {
        if (text.substr(1) != "playercapital")
            RV3_THROW(RV3ScriptException, WithText(L"Error in camera command. Unknown object macro: %s", text),
                      "KVScripts");
        // A missing player faction or capital gives an empty reference, which the caller turns
        // into its "Object not found" error.
        KVEntityFaction* player = context.Factions().GetFaction(context.Factions().GetPlayerFactionIndex());
        if (!player || !player->GetCapital().IsValid()) return {};
        return KVCmdObject::Ref(player->GetCapital());
    }
    // The first character alone decides: "12" is looked up as ID 12, "gate12" as a script tag. A
    // tag that starts with a digit is therefore never searched for as one.
    if (text[0] >= '0' && text[0] <= '9') return context.Objects().FindCmdObject(LexicalCast<uint32_t>(text));
    return context.Objects().FindCmdObjectByName(text);
}

}  // namespace

int KVScriptCommandCamera::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    RV3EntityGUIScene* scene = RequireScene(*target.context);
    CameraLogic& camera = *target.camera;

    RV3Vector point{0.0f, 0.0f};
    // An object takes precedence: with "-obj" given, the "-move" points and "-unit" tags are not
    // looked at.
    if (!object.empty()) {
        const KVCmdObject::Ref found = FindCameraObject(*target.context, object);
        if (!found.IsValid())
            RV3_THROW(RV3ScriptException, WithText(L"Error in camera command. Object not found: %s", object),
                      "KVScripts");
        point = found->GetPosition();
        // An object without a heading (a brigade) leaves the angle as it is.
        if (autoAngle && std::isfinite(found->GetHeading())) angle = found->GetHeading();
    } else {
        // Points and brigades weigh the same in one mean. Moves to (10,20) and (30,40) with a
        // brigade at (50,60) sum to (90,120), and a count of 3 gives (30,40).
        std::size_t count = 0;
        for (const RV3Vector& at : move) {
            point.x += at.x;
            point.y += at.y;
            ++count;
        }
        for (const std::string& tag : units) {
            // A tag with no brigade is passed over without an error and is not counted, so it does
            // not pull the mean towards the origin.
            if (KVBrigade* brigade = target.context->Objects().FindBrigadeByTag(tag)) {
                RV3Vector at;
                brigade->GetPosition2D(at);
                point.x += at.x;
                point.y += at.y;
                ++count;
            }
        }
        // The count is tested, not the sum: points may well add up to (0,0), and a count of zero
        // must not be divided by.
        if (count) {
            point.x /= static_cast<float>(count);
            point.y /= static_cast<float>(count);
        } else {
            point = camera.GetMapPosition();
        }
    }
    // MoveTo takes a zoom distance, so a normalized zoom becomes a power of the base: with a base
    // of 4, 0 gives 1, 0.5 gives 2 and 1 gives 4. The current zoom is already a distance and is
    // used unconverted.
    zoom = zoom == kNotGiven ? camera.GetZoom() : std::pow(camera.GetZoomBase(), zoom);
    // Comes after the object branch because "-autoangle" may have stored a heading in angle there,
    // which also replaces a given "-angle". The camera's own angle is used only if neither
    // supplied one.
    if (angle == kNotGiven) angle = camera.GetAngle();
    camera.MoveTo(scene, point, !instant, zoom, angle, timescale);
    return kDone;
}

int KVScriptCommandCameraReport::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    const CameraLogic& camera = *target.camera;
    // Only reads the controller, so no scene is required. In the log the linear zoom is the
    // normalized one, while the actual zoom is the distance that MoveTo works with.
    const RV3Vector&   at = camera.GetMapPosition();
    const RV3Vector&   direction = camera.GetDirection();
    const RV3Vector3D  eye = camera.GetEyePosition();
    std::wostream&     log = script->Log();
    log << L"Camera Position: (" << at.x << L"," << at.y << L")\n"
        << L"Zoom Pos Linear: " << camera.GetNormalizedZoom() << L"\n"
        << L"Zoom Pos Actual: " << camera.GetZoom() << L"\n"
        << L"Camera Angle: " << camera.GetAngle() << L"\n"
        << L"Camera Dir: (" << direction.x << L"," << direction.y << L")\n"
        << L"Actual Camera Position: (" << eye.x << L"," << eye.y << L"," << eye.z << L")" << std::endl;
    return kDone;
}

int KVScriptCommandCameraTrack::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    RequireScene(*target.context);
    const KVCmdObject::Ref found = target.context->FindBrigadeLinkByTag(brigade);
    if (!found.IsValid()) {
        // The message comes from the string table with a %NAME% placeholder, filled in with the
        // tag as the script gave it.
        std::wstring text = GetLanguageText("Strings::ScriptBrigadeNotFound");
        ReplaceAll(text, L"%NAME%", ToWide(brigade));
        RV3_THROW(RV3ScriptException, text, "KVScripts");
    }
    // TrackObjects takes a list, so the single brigade is wrapped in one. The slide argument is
    // the reverse of the switch: without "-noslide" it is true.
    const std::vector<KVCmdObject::Ref> targets = {found};
    target.camera->TrackObjects(targets, !noSlide, false, false);
    return kDone;
}

int KVScriptCommandCameraDisable::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    // Called only for its exception: the scene itself is not passed on.
    RequireScene(*target.context);
    target.camera->QueueDisable();
    return kDone;
}

int KVScriptCommandCameraClear::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    RequireScene(*target.context);
    target.camera->DeleteAllActions();
    return kDone;
}

int KVScriptCommandCameraForceUpdate::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    // Needs no scene. The step covers zero seconds, so whatever the controller scales by elapsed
    // time does not advance.
    target.camera->Update(0.0f);
    return kDone;
}

int KVScriptCommandCameraSavePos::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    // Views are kept by the controller under their names, not by the command, which lets a later
    // recall or clear command find them.
    target.camera->SavePosition(name);
    return kDone;
}

int KVScriptCommandCameraRecallPos::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    // jump is passed as it stands, unlike the "-instant" switches, which are negated for MoveTo:
    // here a set switch asks for the flight.
    target.camera->RecallPosition(name, jump);
    return kDone;
}

int KVScriptCommandCameraClearPos::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    target.camera->ClearPosition(name);
    return kDone;
}

int KVScriptCommandLastKnownPos::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    RV3EntityGUIScene* scene = RequireScene(*target.context);
    // Found by its numeric ID, not by a script tag as in the track command. An unknown ID is an
    // error.
    KVBrigade* brigade = target.context->GetBrigadeById(brigadeId);
    if (!brigade)
        RV3_THROW(RV3ScriptException, "No brigade with id " + std::to_string(brigadeId) + " could be found.",
                  "KVScripts");
    CameraLogic& camera = *target.camera;
    // Already a distance, so it is not raised from the zoom base: "-zoom 2" means 2 here, but the
    // base squared in the cameramove command.
    const float distance = zoom == kNotGiven ? camera.GetZoom() : zoom;
    RV3Vector   point = brigade->GetLastKnownPosition();
    // With the flag set, the alternative point replaces the last known one. An alternative of
    // exactly (0,0) counts as no position: the command is done and the camera stays put. Without
    // the flag, (0,0) is an ordinary point and is moved to.
    if (brigade->GetLastKnownFlag()) {
        point = brigade->GetLastKnownAltPosition();
        if (point.x * point.x + point.y * point.y == 0.0f) return kDone;
    }
    camera.MoveTo(scene, point, !instant, distance, camera.GetAngle(), 1.0f);
    return kDone;
}

int KVScriptCommandCameraLoadPath::Execute(float, float, RV3Script* script) {
    const CameraTarget target = FindCamera(script);
    if (!target) return kFailed;
    // The file manager is reached through the script's own manager and host. If the host or its
    // file manager is missing, the answer is kFailed, as it is without a camera.
    RV3ScriptHost*  app = script->GetManager()->GetApp();
    RV3FileManager* files = app ? app->GetFileManager() : nullptr;
    if (!files) return kFailed;
    // The file's contents are held in memory and parsed into a tree before the controller is
    // touched. Stream and tree are locals and end with this run.
    std::istringstream bytes(files->ReadNamedFile(file));
    RV3XMLTree         tree;
    tree.Load(bytes);
    target.camera->SerializePath(tree);
    return kDone;
}
