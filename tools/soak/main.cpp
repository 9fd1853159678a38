// soak: the game's own application, headless on the null device and a virtual clock, plays a
// scenario the computer fights out against itself, time running, seeded. Every K frames it saves
// the game, loads that save back and saves again: the two must match byte for byte. The save is
// then loaded twice, each load running the same M frames, saved after each: the two must match
// frame by frame. The first load is also held against the original's M frames, and where they part
// is reported, not failed: the saved form leaves out state the original goes on with (see the
// usage). It reports what it ran and what the computer did, and fails on a difference that must
// not be or on memory growth past a bound.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "SaveDifference.h"
#include "game/app/KVApp.h"
#include "game/app/KVMainLoop.h"
#include "game/ai/KVAIGoal.h"
#include "game/ai/KVAIGoalDefenseManager.h"
#include "game/ai/KVAIGoalOffense.h"
#include "game/ai/KVAIPointOfInterest.h"
#include "game/brigades/KVBrigade.h"
#include "game/cities/KVCity.h"
#include "game/factions/KVEntityFaction.h"
#include "game/factions/KVFactionTable.h"
#include "game/factions/KVFactionTaskForce.h"
#include "game/routes/KVTradeRoute.h"
#include "game/scenes/KVEntityGameScene.h"
#include "game/scenes/KVEntityLoadingScene.h"
#include "game/scenes/KVTitleSceneWindow.h"
#include "game/session/KVGame.h"
#include "platform/Clock.h"
#include "platform/CrtRand.h"
#include "platform/DebugOutput.h"
#include "platform/SanitizerDefaults.h"
#include "platform/Window.h"
#include "platform/WindowedGraphics.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/gfx9/Gfx9.h"
#include "platform/gfx9/gl/GlBackend.h"
#include "platform/null/ManualClock.h"
#include "rv3/3d/RV3Camera.h"
#include "rv3/core/RV3Language.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/gui/RV3RootWindow.h"
#include "rv3/resources/RV3ScreenResource.h"
#include "rv3/sound/RV3SoundManager.h"

namespace {

namespace fs = std::filesystem;

const char* const kUsage =
    "usage: soak [options]\n"
    "  --scenario FILE  the scenario, as the command line names it\n"
    "                   (default resources\\entities\\campaigns\\selfplay.xml)\n"
    "  --frames N       frames to run with time running (default 6000: 100 game days)\n"
    "  --every K        save, load back and compare every K frames (default 500)\n"
    "  --side M         frames each load of a save and the original run on (default 30)\n"
    "  --frame-ms MS    milliseconds of the virtual clock a frame (default 100)\n"
    "  --seed S         the game's random generator's seed once the time runs (default 1)\n"
    "  --growth-mb MB   the memory growth allowed (default 64), see below\n"
    "  --minutes T      stop after T minutes of the machine's time, whatever N (default: no limit)\n"
    "  --watch W        every W frames, print each computer faction's goals (its defense\n"
    "                   manager's with each target's task), task forces and brigades\n"
    "                   (default 0: never)\n"
    "  --twice          start the program twice with the same seed instead, run N frames\n"
    "                   each, and compare the two saves, also every K frames on the way; the\n"
    "                   first frame whose view differs (the camera, the screen, the brigades\n"
    "                   marked drawn and their update levels) is reported, not failed: it\n"
    "                   names what a later parting of the saves comes from\n"
    "  --devices        as --twice, the second start drawing on the off-screen device (OpenGL\n"
    "                   without a window) where the first draws on the null one: what is drawn\n"
    "                   must not change the world (exit status 77 where the machine has no\n"
    "                   OpenGL through EGL)\n"
    "  --work DIR       the run's folders (default: a new one in the temporary folder)\n"
    "Memory is the resident set. It is taken at the start, and as the base after the first\n"
    "load: by then the program has read every type and map cache it keeps and made every pool a\n"
    "load refills. From there to the end it may grow by at most the bound: a long game adds only\n"
    "objects of the world (a few thousand at most, each well under a kilobyte of saved state), so\n"
    "64 MB is far above what a game holds and far below what a leak of a load or a frame makes\n"
    "over an hour. Under AddressSanitizer the freed memory it holds back counts too: give it a\n"
    "quarantine below the bound (ASAN_OPTIONS=quarantine_size_mb=16, as scripts/soak does).\n"
    "Every K frames: the save loaded back must save the same bytes (the play time aside, a goal's\n"
    "region records, which a load does not read: the goal grows them again at its next think, and\n"
    "a zero's sign: the binary save's table of values takes -0 and 0 for one); two loads of the\n"
    "save, each made at the clocks of the save and run M frames from the generator's state, the\n"
    "trade routes' flows and the brigades' view marks then (the saved game holds neither the random\n"
    "generator nor the game time's running clocks, from which every object's frame age is taken, of\n"
    "a route's flow only its direction, and nothing of what the last frame drew, from which a drawn\n"
    "brigade thinks every frame), must save the same bytes after every frame and draw the generator\n"
    "alike. The first load beside the\n"
    "original is reported where they part, not failed: the saved form holds no goal's working\n"
    "state (its state machine, modes and plans start afresh), no hold-ground goal (the faction makes\n"
    "new ones, whose points draw fresh ids), no brigade's men until it caches them (a loaded\n"
    "brigade goes on without the ranks the original walks in), no scheduler bin's order or place\n"
    "in its pass (the loaded game's first frames think other brigades than the original's) and no\n"
    "caravan's order (the saved form leaves a caravan's out: a loaded one thinks at a slower bin's\n"
    "turn), so timers, positions, supplies and ids drawn part from the first frames after a load.\n"
    "Exit status 0 when every comparison that must match matched and the memory kept within the\n"
    "bound, 1 when not, 2 when the program did not start or the options are wrong, 77 when\n"
    "--devices finds no off-screen device.\n";

constexpr int kStartFrames = 3000;
// The loading scene's line for each step it gives up (a data file, map or scenario refused).
constexpr std::string_view kRefusedStep = "Load step refused: ";
constexpr std::size_t kLinesShown = 40;

struct Options {
    std::wstring scenario = L"resources\\entities\\campaigns\\selfplay.xml";
    int          frames = 6000;
    int          every = 500;
    int          side = 30;
    uint32_t     frameMs = 100;
    unsigned int seed = 1;
    double       growthMb = 64.0;
    double       minutes = 0.0;
    int          watch = 0;
    bool         twice = false;
    bool         devices = false;
    std::string  work;
};

std::optional<Options> ReadOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (name == "--twice" || name == "--devices") {
            options.twice = true;
            options.devices = options.devices || name == "--devices";
            continue;
        }
        if (i + 1 >= argc) return std::nullopt;
        const std::string value = argv[++i];
        char* end = nullptr;
        const double number = std::strtod(value.c_str(), &end);
        const bool numeric = end && *end == '\0' && number >= 0.0;
        if (name == "--scenario")
            options.scenario = ToWide(value);
        else if (name == "--work")
            options.work = value;
        else if (!numeric)
            return std::nullopt;
        else if (name == "--frames")
            options.frames = static_cast<int>(number);
        else if (name == "--every")
            options.every = static_cast<int>(number);
        else if (name == "--side")
            options.side = static_cast<int>(number);
        else if (name == "--frame-ms")
            options.frameMs = static_cast<uint32_t>(number);
        else if (name == "--seed")
            options.seed = static_cast<unsigned int>(number);
        else if (name == "--growth-mb")
            options.growthMb = number;
        else if (name == "--minutes")
            options.minutes = number;
        else if (name == "--watch")
            options.watch = static_cast<int>(number);
        else
            return std::nullopt;
    }
    if (options.every <= 0 || options.frameMs == 0) return std::nullopt;
    return options;
}

double ResidentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// One start of the program, as main starts it, in folders of its own.
class Program {
public:
    Program(const Options& options, std::string folder) : m_options(options), m_folder(std::move(folder)) {}
    ~Program() { Stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Up to the game scene with the scenario's time running, then seeded; drawing on the null
    // device, or on the off-screen one.
    bool Start(std::string& why, bool offscreen = false);
    void Stop();
    // One frame of the program's loop, the virtual clock moved on by a frame's time first.
    void Step();
    KVGame& Game() const { return *m_app->GetGame(); }
    // The session saved as plain text, as written.
    std::string SavePlain(const std::string& name);
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

private:
    template <class T>
    T* Find() const {
        return dynamic_cast<T*>(m_app->GetRootWindow()->FindChildByClass(typeid(T), true));
    }
    bool Playing() const;

    const Options&                     m_options;
    std::string                        m_folder;
    std::unique_ptr<plat::ManualClock> m_clock;
    plat::Clock*                       m_previousClock = nullptr;
    std::unique_ptr<KVApp>             m_app;
    std::unique_ptr<KVFrameLoop>       m_loop;
};

bool Program::Playing() const {
    KVGame* game = m_app->GetGame();
    return game && !Find<KVEntityLoadingScene>() && !Find<KVTitleSceneWindow>() && Find<KVEntityGameScene>() &&
           !game->IsWorldHeld() && !game->GetGameTime().IsPaused();
}

bool Program::Start(std::string& why, bool offscreen) {
    for (const char* sub : {"user", "common", "saves"}) fs::create_directories(m_folder + "/" + sub);
    setenv("KESTRION_BACKEND", offscreen ? "offscreen" : "null", 1);
    unsetenv("KESTRION_FRAMES");
    unsetenv("KESTRION_CAPTURE");
    setenv("KESTRION_USER_DIR", (m_folder + "/user").c_str(), 1);
    setenv("KESTRION_COMMON_DIR", (m_folder + "/common").c_str(), 1);
    setenv("KESTRION_SAVES_DIR", (m_folder + "/saves").c_str(), 1);
    // A second start loads the string tables again: over the first start's, every text would be
    // there twice.
    for (const uint32_t id : {kLanguageKV, kLanguageRV3, kLanguageRV3C, kLanguageRV3X}) GetLanguage(id) = RV3Language();
    fs::current_path(KESTRION_BUILD_DATA_DIR);
    // A start draws before the seed is set (each man's stride as he is made): a second start in
    // this process begins, as a fresh process does, from the sequences' first state, not from
    // where the first start left them.
    plat::crt::srand(1);
    plat::crt::showSrand(1);
    if (offscreen) {
        gfx9::SetBackend(gfx9::Backend::Real);
        plat::InstallOffscreenGraphics();
    } else {
        gfx9::SetBackend(gfx9::Backend::Null);
    }
    m_clock = std::make_unique<plat::ManualClock>();
    m_previousClock = plat::SetClock(m_clock.get());
    m_app = std::make_unique<KVApp>();
    SetTheApp(m_app.get());
    m_app->SetArguments({L"kestrion", m_options.scenario});
    try {
        m_app->InitSystems();
        m_app->Initialize();
    } catch (const std::exception& error) {
        why = error.what();
        return false;
    }
    // As main does: the null sound device would keep every sample it mixed, some 17 kB a frame.
    if (RV3SoundManager* sound = m_app->GetSoundManager())
        if (auto* silent = dynamic_cast<plat::audio::NullDevice*>(sound->GetDevice())) silent->SetRecording(false);
    if (plat::Window* window = m_app->GetGameWindow()) window->Show();
    m_loop = std::make_unique<KVFrameLoop>(*m_app);
    m_app->GetFrameTimer().Restart();
    for (int frame = 0; frame < kStartFrames && !Playing(); ++frame) Step();
    if (!Playing()) {
        why = "the scenario's time does not run after " + std::to_string(kStartFrames) + " frames";
        // A refused scenario leaves the player at the title with the reason in a box; the run has
        // no box to show, and without the reason every refusal reads as a time that never runs.
        for (std::string line : plat::CapturedDebugOutput()) {
            if (line.rfind(kRefusedStep, 0) != 0) continue;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            why += "\n  " + line;
        }
        return false;
    }
    plat::crt::srand(m_options.seed);
    return true;
}

void Program::Stop() {
    if (m_app) {
        if (plat::Window* window = m_app->GetGameWindow()) window->Hide();
        m_loop.reset();
        m_app.reset();
        SetTheApp(nullptr);
    }
    if (m_clock) {
        plat::SetClock(m_previousClock);
        m_clock.reset();
    }
}

void Program::Step() {
    m_clock->Advance(m_options.frameMs);
    for (int pass = 0; pass < 1000; ++pass) {
        if (m_app->GetQuit()) return;
        const KVFrameLoop::Pass done = m_loop->RunPass();
        if (done == KVFrameLoop::Pass::Frame) return;
        if (done != KVFrameLoop::Pass::Messages) m_loop->Wait(done);
    }
}

std::string Program::SavePlain(const std::string& name) {
    Game().SaveGame(ToWide(Path(name)), true, true);
    return ReadWhole(Path(name));
}

// What each computer faction did, counted from what the world shows frame by frame.
struct Deeds {
    int recruits = 0, moves = 0, fights = 0, fallen = 0, trades = 0;
};

class Tally {
public:
    void Begin(const KVGame& game) {
        for (const KVBrigade& brigade : game.GetBrigades()) m_known.insert(brigade.GetID());
    }
    void Observe(const KVGame& game);
    void Print(const KVGame& game) const;

private:
    std::set<uint32_t>         m_known, m_ordered, m_fighting;
    std::map<uint32_t, std::pair<int32_t, uint32_t>> m_men;  // each fighting brigade's faction and men
    std::map<uint32_t, bool>   m_forward;  // each caravan's way by its route and place on it
    std::map<int32_t, Deeds>   m_deeds;
};

void Tally::Observe(const KVGame& game) {
    std::set<uint32_t> ordered, fighting;
    std::map<uint32_t, std::pair<int32_t, uint32_t>> men;
    std::map<uint32_t, uint32_t> alive;
    for (const KVBrigade& brigade : game.GetBrigades()) {
        if (brigade.IsDummy() || brigade.GetTradeRoute().IsValid()) continue;
        const uint32_t id = brigade.GetID();
        alive[id] = brigade.GetUnitCount();
        Deeds& deeds = m_deeds[brigade.GetOwnFactionIndex()];
        if (m_known.insert(id).second) ++deeds.recruits;
        if (brigade.GetPendingCommand()) {
            ordered.insert(id);
            if (!m_ordered.count(id)) ++deeds.moves;
        }
        if (brigade.IsInCombat(0.5f)) {
            fighting.insert(id);
            if (!m_fighting.count(id)) ++deeds.fights;
            men[id] = {brigade.GetOwnFactionIndex(), brigade.GetUnitCount()};
        }
    }
    // The men a brigade lost while it fought, and all it had when it was gone from a fight.
    for (const auto& [id, was] : m_men) {
        const auto now = alive.find(id);
        const uint32_t left = now == alive.end() ? 0u : now->second;
        if (left < was.second) m_deeds[was.first].fallen += static_cast<int>(was.second - left);
    }
    m_men = std::move(men);
    m_ordered = std::move(ordered);
    m_fighting = std::move(fighting);
    // A caravan turns at each end of its road: each turn is a load delivered or taken up.
    for (KVTradeRoute& route : const_cast<KVGame&>(game).GetTradeRoutes()) {
        const int32_t faction = route.GetStartObject().IsValid() ? route.GetStartObject()->GetFactionIndex() : 0;
        uint32_t slot = route.GetID() * 16u;
        for (const KVTradeCaravan& caravan : route.GetCaravans()) {
            const auto [at, fresh] = m_forward.emplace(slot++, caravan.forward);
            if (!fresh && at->second != caravan.forward) ++m_deeds[faction].trades;
            at->second = caravan.forward;
        }
    }
}

void Tally::Print(const KVGame& game) const {
    for (const KVEntityFaction* faction : game.GetFactionTable().GetFactions()) {
        if (!faction) continue;
        const auto found = m_deeds.find(faction->GetIndex());
        const Deeds deeds = found == m_deeds.end() ? Deeds{} : found->second;
        std::printf("soak:   %-12s recruits %d, moves %d, fights %d, men fallen %d, trades %d\n",
                    faction->GetTypeName().c_str(), deeds.recruits, deeds.moves, deeds.fights, deeds.fallen, deeds.trades);
    }
}

// What each computer faction holds and works at: its goals (an offense goal with its state, command,
// target and task force), its task forces and its brigades, for finding why a side idles.
void Watch(KVGame& game, int frame) {
    std::printf("soak: watch at frame %d, day %.1f\n", frame, game.GetGameDay());
    const auto idOf = [](const auto& ref) -> long { return ref.IsValid() && ref.Get() ? static_cast<long>(ref->GetId()) : -1L; };
    for (KVEntityFaction* faction : game.GetFactionTable().GetFactions()) {
        if (!faction || faction->GetGoals().Empty()) continue;
        std::printf("soak:   %s: income %d, expenses %d\n", faction->GetTypeName().c_str(), faction->GetIncome(),
                    faction->GetExpenses());
        for (const auto& city : faction->GetCities())
            if (city.IsValid() && city.Get())
                std::printf("soak:     city %u: %.1f recruits\n", city->GetID(), city->GetAvailableRecruits());
        for (KVAIGoal& goal : faction->GetGoals()) {
            std::string text = goal.GetDebugText();
            while (!text.empty() && text.back() == '\n') text.pop_back();
            std::printf("soak:     goal %s\n", text.c_str());
            if (dynamic_cast<const KVAIGoalDefenseManager*>(&goal)) {
                // Each target's record: the task its evaluation chose and what it weighed.
                for (KVAIPointOfInterest& poi : goal.GetPOIs()) {
                    const KVAITargetRecord* record = poi.GetTargetData(false);
                    if (!record || !poi.HasObject()) continue;
                    std::printf("soak:       target %u of faction %d: task %d, assigned %d, value %.1f, defense %.1f, "
                                "threat %.1f%s\n",
                                poi.object->GetID(), poi.object->GetFactionIndex(), static_cast<int>(record->task),
                                record->assignment == 0, record->value, record->defense, record->threat,
                                record->playerOwned ? ", the player's" : "");
                }
            }
            if (const auto* offense = dynamic_cast<const KVAIGoalOffense*>(&goal)) {
                const KVAIGoal::POIRef& target = offense->GetTarget();
                const long targetId =
                    target.IsValid() && target.Get() && target->HasObject() ? static_cast<long>(target->object->GetID()) : -1L;
                std::printf("soak:       state %d, mode %d, command %d, target %ld, at target %d, reinforcement %d\n",
                            offense->GetState(), offense->GetMode(), offense->GetCommand(), targetId,
                            offense->IsAtTarget(), offense->IsReinforcement());
            }
        }
        for (KVFactionTaskForce& force : faction->GetTaskForces()) {
            const KVAIGoal::GoalRef& goal = force.GetGoal();
            std::printf("soak:     task force %u: goal %d, %zu land brigades, %zu agents\n", force.GetId(),
                        goal.IsValid() && goal.Get() ? goal->GetId() : -1, force.GetBrigades(KVFactionTaskForce::kLand).size(),
                        force.GetAgents(KVFactionTaskForce::kLand).size());
        }
    }
    for (const KVBrigade& brigade : game.GetBrigades()) {
        if (brigade.IsDummy()) continue;
        const RV3Vector at = brigade.GetPosition();
        std::printf("soak:     brigade %u of faction %d at (%.1f, %.1f): %u men, task force %ld%s%s%s\n", brigade.GetID(),
                    brigade.GetOwnFactionIndex(), at.x, at.y, brigade.GetUnitCount(), idOf(brigade.GetTaskForce()),
                    brigade.GetPendingCommand() ? ", ordered" : "", brigade.GetTradeRoute().IsValid() ? ", caravan" : "",
                    brigade.IsInCombat(0.5f) ? ", fighting" : "");
    }
}

// The program's debug lines, each kept once with the times it came.
class Lines {
public:
    Lines() {
        plat::CaptureDebugOutput(true);
        plat::ClearCapturedDebugOutput();
    }
    ~Lines() { plat::CaptureDebugOutput(false); }
    void Take() {
        for (std::string& line : plat::CapturedDebugOutput()) {
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (m_seen[line]++ == 0) m_order.push_back(line);
        }
        plat::ClearCapturedDebugOutput();
    }
    void Print() const {
        std::printf("soak: %zu different lines of the program\n", m_order.size());
        for (std::size_t i = 0; i < m_order.size() && i < kLinesShown; ++i)
            std::printf("soak:   %dx %s\n", m_seen.at(m_order[i]), m_order[i].c_str());
    }

private:
    std::map<std::string, int> m_seen;
    std::vector<std::string>   m_order;
};

struct Findings {
    int compared = 0, differed = 0, diverged = 0, departed = 0;
};

// Why the loaded game may part from the original: what the saved form does not hold.
const char* const kNotHeld =
    "the saved game holds no goal's working state (its state machine, modes and plans start afresh),"
    " no hold-ground goal, no brigade's men until it caches them, no scheduler bin's order or place in"
    " its pass, and no caravan's order (a loaded caravan thinks at a slower bin's turn)";

// The plain saves of one run of M frames from where the program stands, and the generator's
// state at its end.
struct SideRun {
    std::vector<std::string> saves;
    unsigned int             generatorEnd = 0;
};

SideRun RunSide(Program& program, const Options& options, const std::string& name) {
    SideRun run;
    for (int i = 0; i < options.side; ++i) {
        program.Step();
        run.saves.push_back(program.SavePlain(name));
    }
    run.generatorEnd = plat::crt::state();
    return run;
}

// The first frame at which two side runs part, described; nothing when they do not.
std::optional<std::string> Parting(const SideRun& left, const SideRun& right, int frame) {
    for (std::size_t i = 0; i < left.saves.size() && i < right.saves.size(); ++i) {
        if (const auto difference = soak::FindDifference(left.saves[i], right.saves[i]))
            return "at frame " + std::to_string(frame + static_cast<int>(i) + 1) + ", " + std::to_string(i + 1) +
                   " after the load, " + soak::Describe(*difference);
    }
    if (left.generatorEnd != right.generatorEnd)
        return "at frame " + std::to_string(frame + static_cast<int>(left.saves.size())) +
               " in the random generator's draws";
    return std::nullopt;
}

// What the program holds at a save that the saved game does not, and that a loaded game must go
// on from for a comparison to find everything else: the random generator (the C runtime's,
// shared by everything that draws), the game time's running clocks, each trade route's flow
// (the saved route keeps its direction only; a loaded one starts from none and its first
// transfers between its ends' supplies fall short of the original's), and which brigades the last
// frame drew.
struct Unsaved {
    // A world object's marks of the last frame's view: its draw state at a detail level.
    struct Sight {
        int drawState, detail;
    };
    unsigned int              generator;
    KVGameTime                time;
    std::map<uint32_t, float> flows;   // by route ID
    std::map<uint32_t, Sight> sights;  // by brigade ID, the drawn ones
};

Unsaved TakeUnsaved(KVGame& game) {
    Unsaved unsaved{plat::crt::state(), game.GetGameTime(), {}, {}};
    for (const KVTradeRoute& route : game.GetTradeRoutes()) unsaved.flows[route.GetID()] = route.GetFlow();
    for (const KVBrigade& brigade : game.GetBrigades())
        if (brigade.IsDrawn(KVWorldObject::kAnyDetail))
            unsaved.sights[brigade.GetID()] = {brigade.GetDrawState(), brigade.GetDetailLevel()};
    return unsaved;
}

// The brigades the original drew in the frame before the save are drawn in the loaded game too:
// a drawn brigade thinks every frame, and a loaded one would wait for its bin's turn until the
// next frame's view marks it. Each brigade works out its level again from its marks, and the bins
// start their pass anew, as a load leaves them.
void GiveBackSights(KVGame& game, const Unsaved& unsaved) {
    for (KVBrigade& brigade : game.GetBrigades()) {
        const auto sight = unsaved.sights.find(brigade.GetID());
        if (sight == unsaved.sights.end() || brigade.GetSchedulerPriority() == -1) continue;
        brigade.MarkDrawn(sight->second.detail);
        brigade.SetDrawState(sight->second.drawState);
        brigade.UpdateSchedulerPriority();
    }
    game.GetBrigadeScheduler().StartPasses();
}

// Loads the binary save at the clocks of the save, as if no time had passed since, and puts the
// generator and the routes' flows back where they stood then. What the load stamps with the
// clocks (every object's time stamp, each bin's pass) is then as the save's moment would give it.
void LoadForSide(Program& program, const std::string& binary, const Unsaved& unsaved) {
    program.Game().TakeRunningClocks(unsaved.time);
    program.Game().LoadGame(ToWide(binary), true);
    plat::crt::srand(unsaved.generator);
    for (KVTradeRoute& route : program.Game().GetTradeRoutes())
        if (const auto flow = unsaved.flows.find(route.GetID()); flow != unsaved.flows.end())
            route.TakeFlow(flow->second);
    GiveBackSights(program.Game(), unsaved);
}

// At frame K: the save, load, save (which must match); two loads of that save run M frames
// each (which must match each other frame by frame); and the first of them beside the original's
// M frames, reported where it parts. The soak goes on from the second load.
void Compare(Program& program, int frame, const Options& options, Findings& findings) {
    const std::string binary = program.Path("compare.KestrionSaveGame");
    program.Game().SaveGame(ToWide(binary), false, true);
    const std::string before = program.SavePlain("before.xml");
    const Unsaved unsaved = TakeUnsaved(program.Game());
    const SideRun original = RunSide(program, options, "original.xml");

    LoadForSide(program, binary, unsaved);
    const std::string after = program.SavePlain("after.xml");
    ++findings.compared;
    if (const auto difference = soak::FindDifference(before, after)) {
        ++findings.differed;
        std::printf("soak: frame %d: the save loaded back saves differently %s\n", frame,
                    soak::Describe(*difference).c_str());
    }
    // The load pauses; the original ran on.
    program.Game().SetPaused(false);
    const SideRun first = RunSide(program, options, "loaded.xml");
    LoadForSide(program, binary, unsaved);
    program.Game().SetPaused(false);
    const SideRun second = RunSide(program, options, "loaded.xml");

    if (const auto parting = Parting(first, second, frame)) {
        ++findings.diverged;
        std::printf("soak: frame %d: two loads of one save part %s\n", frame, parting->c_str());
    }
    if (const auto parting = Parting(original, first, frame)) {
        ++findings.departed;
        std::printf("soak: frame %d: report: the loaded game parts from the original %s (expected: %s)\n", frame,
                    parting->c_str(), kNotHeld);
    }
}

int Soak(const Options& options) {
    Lines lines;
    Program program(options, options.work + "/run");
    std::string why;
    if (!program.Start(why)) {
        std::fprintf(stderr, "soak: the program did not start: %s\n", why.c_str());
        return 2;
    }
    KVGame* game = &program.Game();
    const double startMb = ResidentMb();
    const std::size_t startObjects = game->GetObjectIds().size();
    const float firstDay = game->GetGameDay();
    Tally tally;
    tally.Begin(*game);
    Findings findings;
    std::optional<double> baseMb;
    const auto began = std::chrono::steady_clock::now();
    const auto outOfTime = [&] {
        return options.minutes > 0.0 &&
               std::chrono::steady_clock::now() - began > std::chrono::duration<double>(options.minutes * 60.0);
    };
    int frames = 0;
    for (int frame = 1; frame <= options.frames && !outOfTime(); ++frame) {
        frames = frame;
        program.Step();
        tally.Observe(program.Game());
        if (options.watch > 0 && frame % options.watch == 0) Watch(program.Game(), frame);
        if (frame % options.every == 0) {
            const std::size_t objects = program.Game().GetObjectIds().size();
            Compare(program, frame, options, findings);
            if (!baseMb) baseMb = ResidentMb();
            const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
            std::printf("soak: frame %d, day %.1f: %zu objects alive, %zu after the loads; %.1f MB; %.0f s\n", frame,
                        program.Game().GetGameDay(), objects, program.Game().GetObjectIds().size(), ResidentMb(),
                        elapsed);
            std::fflush(stdout);
        }
        lines.Take();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    const double endMb = ResidentMb();
    game = &program.Game();
    std::printf("soak: %d frames in %.1f s (%.1f frames a second), %.1f game days\n", frames, seconds,
                seconds > 0.0 ? frames / seconds : 0.0, game->GetGameDay() - firstDay);
    std::printf("soak: objects alive %zu at the start, %zu at the end\n", startObjects, game->GetObjectIds().size());
    std::printf("soak: memory %.1f MB at the start, %.1f MB after the first load, %.1f MB at the end\n", startMb,
                baseMb.value_or(startMb), endMb);
    std::printf("soak: %d saves loaded back and compared: %d saved differently, %d loaded twice parted\n",
                findings.compared, findings.differed, findings.diverged);
    std::printf("soak: %d of them parted from the original, as a saved game lets them (reported, not failed)\n",
                findings.departed);
    tally.Print(*game);
    lines.Print();
    const bool grew = endMb - baseMb.value_or(startMb) > options.growthMb;
    if (grew) std::printf("soak: memory grew past the bound of %.0f MB\n", options.growthMb);
    return findings.differed || findings.diverged || grew ? 1 : 0;
}

constexpr int kNoOffscreenDevice = 77;

// What the frame's view was: the camera and screen it was taken with, and the brigades it marked.
std::string ViewOf(Program& program) {
    std::ostringstream out;
    out << std::hexfloat;
    if (const RV3Camera* camera = TheApp() ? TheApp()->GetGameCamera() : nullptr) {
        const auto& p = camera->GetPosition();
        const auto& d = camera->GetDirection();
        out << "camera " << camera->GetFieldOfView() << " " << camera->GetAspectRatio() << " (" << p.x << " " << p.y
            << " " << p.z << ") (" << d.x << " " << d.y << " " << d.z << ")";
    }
    if (const RV3ScreenResource* screen = TheApp() ? TheApp()->GetPrimaryScreen() : nullptr)
        out << " screen " << screen->GetWidth() << "x" << screen->GetHeight();
    out << " drawn";
    for (const KVBrigade& brigade : program.Game().GetBrigades())
        if (brigade.GetDrawState() != 0 || brigade.GetSchedulerPriority() == 0)
            out << " " << brigade.GetID() << ":" << brigade.GetDrawState() << "/" << brigade.GetDetailLevel() << "/"
                << brigade.GetSchedulerPriority();
    return out.str();
}

// The text about the first place where one view's text leaves the other's.
std::string Around(const std::string& text, const std::string& other) {
    std::size_t at = 0;
    while (at < text.size() && at < other.size() && text[at] == other[at]) ++at;
    const std::size_t from = at > 120 ? at - 120 : 0;
    return (from ? "..." : "") + text.substr(from, 240);
}

// Two starts with the same seed: the same save after the same frames, the second on the
// off-screen device when the options say so.
int Twice(const Options& options) {
    if (options.devices) {
        std::string why;
        gfx9::Direct3D* d3d = gfx9::gl::CreateDirect3D(&why);
        if (!d3d) {
            std::printf("soak: OpenGL through EGL is not available here: %s\n", why.c_str());
            return kNoOffscreenDevice;
        }
        d3d->Release();
    }
    std::string saves[2];
    std::vector<std::string> views, checkpoints;
    bool viewParted = false, parted = false;
    for (int run = 0; run < 2; ++run) {
        Lines lines;
        Program program(options, options.work + "/run" + std::to_string(run + 1));
        std::string why;
        if (!program.Start(why, options.devices && run == 1)) {
            std::fprintf(stderr, "soak: the program did not start: %s\n", why.c_str());
            return 2;
        }
        for (int frame = 1; frame <= options.frames; ++frame) {
            program.Step();
            const std::string view = ViewOf(program);
            if (run == 0) {
                views.push_back(view);
            } else if (!viewParted && views[frame - 1] != view) {
                viewParted = true;
                std::printf("soak: frame %d: the two runs' views part\nsoak:   first:  %s\nsoak:   second: %s\n", frame,
                            Around(views[frame - 1], view).c_str(), Around(view, views[frame - 1]).c_str());
                std::fflush(stdout);
            }
            if (frame % options.every != 0 || frame == options.frames) continue;
            const std::string checkpoint = program.SavePlain("at.xml");
            if (run == 0) {
                checkpoints.push_back(checkpoint);
                continue;
            }
            const std::size_t at = static_cast<std::size_t>(frame / options.every) - 1;
            if (!parted && at < checkpoints.size())
                if (const auto difference = soak::FindDifference(checkpoints[at], checkpoint)) {
                    parted = true;
                    std::printf("soak: frame %d: the two runs' saves part %s\n", frame,
                                soak::Describe(*difference).c_str());
                    std::fflush(stdout);
                }
        }
        saves[run] = program.SavePlain("end.xml");
    }
    const char* const devices = options.devices ? " (on the null and the off-screen device)" : "";
    if (parted) return 1;
    if (const auto difference = soak::FindDifference(saves[0], saves[1])) {
        std::printf("soak: two runs of seed %u%s differ after %d frames %s\n", options.seed, devices, options.frames,
                    soak::Describe(*difference).c_str());
        return 1;
    }
    std::printf("soak: two runs of seed %u%s saved the same after %d frames\n", options.seed, devices,
                options.frames);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::optional<Options> options = ReadOptions(argc, argv);
    if (!options) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    if (options->work.empty()) {
        char pattern[] = "/tmp/kestrion-soak-XXXXXX";
        if (!mkdtemp(pattern)) {
            std::perror("soak: mkdtemp");
            return 2;
        }
        options->work = pattern;
    }
    options->work = fs::absolute(options->work).string();
    // An error that leaves the frame loop ends the run as a finding, not as a crash.
    try {
        return options->twice ? Twice(*options) : Soak(*options);
    } catch (const std::exception& error) {
        std::printf("soak: the run stopped on an error: %s\n", error.what());
        return 1;
    }
}
