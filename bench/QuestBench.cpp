// A quest task's two lists through their registries: task elements of 35
// items each (one of every subtask and reward key, every field set), 1 to
// 1,000 of them.
//   - quest/read reads every element's items into a task's lists, binding
//     them through copies of the two registries as the task reader does;
//   - quest/write writes every task's lists into a fresh element the same way;
//   - quest/registries builds and drops the two registries and their bound
//     copies alone, once per element: what building them for every task, as
//     the reader once did, would add;
//   - quest/parse-floor parses the document of the same elements with the
//     project's text reader: the floor any reader of these elements stands on;
//   - quest/objective-files reads 50 objective files of 10 tasks each (three
//     subtasks and a reward a task) from disk through the file manager, as the
//     quest section's reader does, and quest/objective-files-pugixml parses
//     the same 50 files from disk with pugixml: the peer the reading is held to
//     (within 4 times it);
//   - quest/kill-event hands a lost brigade to a linked manager of 500
//     subtasks of the 22 kinds, 5, 20 or 80 of them kill subtasks, each with
//     the world objects its start looks up: the event costs in proportion to
//     the kill subtasks, and quest/kill-scan, the same consideration reached by
//     walking all 500 registered subtasks, is the walk it must stay under.
// Figures and the command: README.md.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "game/session/SessionTestKinds.h"
#include "game/session/TestSession.h"
#include "game/KVLanguageModule.h"
#include "game/quests/KVQuestManager.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTask.h"
#include "game/quests/KVQuestTaskLists.h"
#include "rv3/core/RV3LanguageLoader.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/win32/RV3Win32FileSystem.h"
#include "rv3/xml/RV3XMLCData.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// One item of every key, each field away from its default.
const char* const kTaskItems =
    "<kill><name>k</name><daystohold>2</daystohold><targettag>x</targettag></kill>"
    "<pressureplate><name>a2</name><daystohold>2</daystohold></pressureplate>"
    "<capture><name>a3</name><daystohold>2</daystohold></capture>"
    "<blockade><name>a4</name><daystohold>2</daystohold></blockade>"
    "<captureallcities><name>a5</name><daystohold>2</daystohold></captureallcities>"
    "<captureslaves><name>a6</name><daystohold>2</daystohold></captureslaves>"
    "<build><name>a7</name><daystohold>2</daystohold></build>"
    "<createunit><name>a8</name><daystohold>2</daystohold></createunit>"
    "<settle><name>a9</name><daystohold>2</daystohold></settle>"
    "<createtraderoute><name>a10</name><daystohold>2</daystohold></createtraderoute>"
    "<container><name>a11</name><daystohold>2</daystohold><minbrigades>2</minbrigades><combatonly>true</combatonly>"
    "</container>"
    "<garrison><name>a12</name><daystohold>2</daystohold></garrison>"
    "<getcargo><name>a13</name><daystohold>2</daystohold></getcargo>"
    "<cavalrycharge><name>a14</name><daystohold>2</daystohold></cavalrycharge>"
    "<flankingpenalty><name>a15</name><daystohold>2</daystohold></flankingpenalty>"
    "<merge><name>a16</name><daystohold>2</daystohold></merge>"
    "<discover><name>a17</name><daystohold>2</daystohold></discover>"
    "<engage><name>a18</name><daystohold>2</daystohold><targettag>x</targettag></engage>"
    "<extinguish><name>a19</name><daystohold>2</daystohold></extinguish>"
    "<changehome><name>a20</name><daystohold>2</daystohold></changehome>"
    "<createrelation><name>a21</name><daystohold>2</daystohold></createrelation>"
    "<complete><name>a22</name><daystohold>2</daystohold></complete>"
    "<reward><stringincomplete>Strings::RewardGoldIncomplete</stringincomplete>"
    "<stringcomplete>Strings::RewardGoldComplete</stringcomplete></reward>"
    "<rewardgold><gold>500</gold></rewardgold>"
    "<rewardbrigade><brigadetype>Hoplites</brigadetype><specialtype>general</specialtype>"
    "<name>Strings::RewardGoldComplete</name><tooltip>Strings::RewardGoldIncomplete</tooltip>"
    "<pedia>Pedia_Resupply</pedia><tag>b</tag><home>athens</home><container>fort</container>"
    "<initiative>1</initiative><engineering>2</engineering><heroics>3</heroics><logistics>4</logistics></rewardbrigade>"
    "<rewardexpand><tag>b</tag><name>Strings::RewardGoldComplete</name></rewardexpand>"
    "<rewardobjective><objective>o.t</objective></rewardobjective>"
    "<rewardcargo><object>12</object><cargo>2.5</cargo><type>ore</type></rewardcargo>"
    "<rewardmigrants><spawnpoint>well</spawnpoint><size>4</size></rewardmigrants>"
    "<rewardpop><city>athens</city><size>-3</size></rewardpop>"
    "<rewardpreventrebellion><city>athens</city></rewardpreventrebellion>"
    "<rewardcapture><city>sparta</city></rewardcapture>"
    "<rewardfillrecruits><citytag>athens</citytag></rewardfillrecruits>"
    "<rewardhostility><hostility>0.25</hostility><faction>sparta</faction><faction>neutral</faction></rewardhostility>"
    "<rewardintimidation><intimidation>-0.5</intimidation><faction>sparta</faction></rewardintimidation>";

void LoadTexts() {
    static const bool loaded = [] {
        static const RV3LanguageModule* const game[] = {&KVLanguageModule()};
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English");
        LoadStringTables(KESTRION_BUILD_DATA_DIR, "English", game);
        return true;
    }();
    (void)loaded;
}

// The document of n task elements, each with its name and the 35 items.
std::string Document(int64_t n) {
    std::string text = "<objective>";
    for (int64_t i = 0; i < n; ++i) text += "<task><name>t" + std::to_string(i) + "</name>" + kTaskItems + "</task>";
    return text + "</objective>";
}

std::vector<const RV3XMLTree*> Tasks(const RV3XMLTree& document) {
    std::vector<const RV3XMLTree*> tasks;
    for (const RV3XMLElement* node : document.GetChildren())
        if (const RV3XMLTree* task = node->AsTree()) tasks.push_back(task);
    return tasks;
}

void BM_QuestRead(benchmark::State& state) {
    LoadTexts();
    RV3XMLTree document;
    document.LoadTextFromMemory(Document(state.range(0)));
    const std::vector<const RV3XMLTree*> elements = Tasks(document);
    std::vector<KVQuestTask> tasks(elements.size());
    for (auto _ : state)
        for (std::size_t i = 0; i < elements.size(); ++i) KVQuestTaskLists::Read(tasks[i], *elements[i]);
    state.SetComplexityN(state.range(0));
}

void BM_QuestWrite(benchmark::State& state) {
    LoadTexts();
    RV3XMLTree document;
    document.LoadTextFromMemory(Document(state.range(0)));
    const std::vector<const RV3XMLTree*> elements = Tasks(document);
    std::vector<KVQuestTask> tasks(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) KVQuestTaskLists::Read(tasks[i], *elements[i]);
    for (auto _ : state) {
        RV3XMLTree written;
        written.SetName(L"objective");
        for (KVQuestTask& task : tasks) {
            auto* element = new RV3XMLTree(L"task");
            written.AddChild(element);
            KVQuestTaskLists::Write(task, *element);
        }
        benchmark::DoNotOptimize(written);
    }
    state.SetComplexityN(state.range(0));
}

// What the read and the write do for each element before the first item: the
// two registries made, filled and copied into their bound lists, then dropped.
void BM_QuestRegistries(benchmark::State& state) {
    KVQuestTask task;
    for (auto _ : state)
        for (int64_t i = 0; i < state.range(0); ++i) {
            {
                KVQuestTaskLists::SubTaskSerializer subtasks;
                KVQuestTaskLists::MapSubTaskKinds(subtasks);
                auto bound = subtasks.Bind(&task.subtasks);
                benchmark::DoNotOptimize(bound);
            }
            KVQuestTaskLists::RewardSerializer rewards;
            KVQuestTaskLists::MapRewardKinds(rewards);
            RV3SznSmartPtrContainer handle(&task.rewards);
            auto bound = rewards.Bind(&handle);
            benchmark::DoNotOptimize(bound);
        }
    state.SetComplexityN(state.range(0));
}

void BM_QuestParseFloor(benchmark::State& state) {
    const std::string text = Document(state.range(0));
    for (auto _ : state) {
        RV3XMLTree document;
        document.LoadTextFromMemory(text);
        benchmark::DoNotOptimize(document);
    }
    state.SetComplexityN(state.range(0));
}

constexpr int kObjectiveFiles = 50;
constexpr int kTasksPerObjective = 10;

// A campaign's objective file: its texts, position and scripts, ten tasks of
// three subtasks and a reward, two regions.
std::string ObjectiveFile(int index) {
    std::string text = "<objective>\n\t<name>o" + std::to_string(index) +
                       "</name>\n\t<title>DemoQuestKymeTitle</title>\n\t<description>DemoQuestKymeText</description>"
                       "\n\t<pos>26 104</pos>\n\t<scriptinit>echo begins</scriptinit>\n";
    for (int t = 0; t < kTasksPerObjective; ++t)
        text += "\t<task>\n\t\t<name>t" + std::to_string(t) +
                "</name>\n\t\t<title>DemoQuestHoldTitle</title>\n\t\t<description>DemoQuestHoldText</description>\n"
                "\t\t<critical>true</critical>\n"
                "\t\t<garrison><name>g</name><status>DemoQuestGarrisonStatus</status><numtotal>2</numtotal>"
                "<scripttag>Kyme</scripttag></garrison>\n"
                "\t\t<discover><name>d</name><status>DemoQuestLakeStatus</status><scripttag>lakeshore</scripttag>"
                "</discover>\n"
                "\t\t<kill><name>k</name><optional>true</optional><numtotal>3</numtotal><targetfaction>Teos</targetfaction>"
                "</kill>\n"
                "\t\t<rewardgold><gold>100</gold></rewardgold>\n\t</task>\n";
    return text + "\t<discoverregion>lakeshore</discoverregion>\n\t<discoverregion>eastridge</discoverregion>\n</objective>\n";
}

// The 50 files, written once into a folder of their own.
const std::filesystem::path& ObjectiveFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made = std::filesystem::temp_directory_path() / "bench_quest_objectives";
        std::filesystem::create_directories(made);
        for (int i = 0; i < kObjectiveFiles; ++i)
            std::ofstream(made / ("o" + std::to_string(i) + ".xml"), std::ios::binary) << ObjectiveFile(i);
        return made;
    }();
    return folder;
}

void BM_QuestObjectiveFiles(benchmark::State& state) {
    LoadTexts();
    RV3AppStrings strings;
    RV3FileManager files(&strings);
    files.Mount(std::make_unique<RV3Win32FileSystem>(ToWide(ObjectiveFolder().string() + "/")), 0);
    std::vector<std::unique_ptr<RV3XMLTree>> elements;
    for (int i = 0; i < kObjectiveFiles; ++i) {
        elements.push_back(std::make_unique<RV3XMLTree>(L"ObjectiveFile"));
        elements.back()->AddChild(new RV3XMLCData(L"o" + std::to_wstring(i) + L".xml"));
    }
    for (auto _ : state)
        for (const auto& element : elements) {
            KVQuestObjective objective;
            RV3Serializer<KVQuestObjective>(nullptr, &files).Bind(&objective).ReadXML(*element);
            benchmark::DoNotOptimize(objective.tasks.data());
        }
}

void BM_QuestObjectiveFilesPugixml(benchmark::State& state) {
    std::vector<std::string> paths;
    for (int i = 0; i < kObjectiveFiles; ++i) paths.push_back((ObjectiveFolder() / ("o" + std::to_string(i) + ".xml")).string());
    for (auto _ : state)
        for (const std::string& path : paths) {
            pugi::xml_document document;
            benchmark::DoNotOptimize(document.load_file(path.c_str(), pugi::parse_default | pugi::parse_ws_pcdata));
        }
}

constexpr int kKillEventSubTasks = 500;
constexpr int kKillEventSubTasksPerTask = 10;

// A session of three factions (athens the player's) and one discovered
// objective of 50 tasks holding 500 subtasks: `kills` of them kill subtasks
// that wait for a brigade of sparta, the rest dealt in turn over the other 21
// kinds, each with what its start looks up: a city every capture, blockade,
// garrison, container and trade route watches, a city of its own for every
// build and cargo subtask (which allow one watcher an object), the factions
// of the relation and capture-all kinds. Linked by the game's own manager.
class KillEventWorld {
public:
    explicit KillEventWorld(int kills) {
        LoadTexts();
        quests = game.GetQuestManager();
        City("Kyme");
        auto* objective = new KVQuestObjective();
        objective->name = L"O";
        objective->app = &session;
        quests->GetObjectives().PushBack(objective);
        KVQuestObjectiveData& record = quests->GetObjectiveData().emplace_back();
        record.name = L"O";
        record.discovered = KVQuestObjectiveData::Discovered;
        static const char* const others[] = {"pressureplate", "capture",    "blockade",   "captureallcities",
                                             "captureslaves", "build",      "createunit", "settle",
                                             "createtraderoute", "container", "garrison", "getcargo",
                                             "cavalrycharge", "flankingpenalty", "merge", "discover",
                                             "engage",        "extinguish", "changehome", "createrelation",
                                             "complete"};
        // The kill subtasks spread evenly through the tasks, as a campaign's would be.
        std::vector<std::string> kinds;
        for (int i = 0, other = 0; i < kKillEventSubTasks; ++i)
            kinds.push_back(static_cast<int64_t>(i) * kills / kKillEventSubTasks !=
                                    static_cast<int64_t>(i + 1) * kills / kKillEventSubTasks
                                ? "kill"
                                : others[other++ % std::size(others)]);
        for (int t = 0; t * kKillEventSubTasksPerTask < kKillEventSubTasks; ++t) {
            auto task = std::make_unique<KVQuestTask>();
            task->name = L"t" + std::to_wstring(t);
            task->objective = objective;
            task->app = &session;
            std::string markup = "<task>";
            for (int i = 0; i < kKillEventSubTasksPerTask; ++i) {
                const int index = t * kKillEventSubTasksPerTask + i;
                markup += Item(kinds[index], "s" + std::to_string(i), index);
            }
            RV3XMLTree element;
            element.LoadTextFromMemory(markup + "</task>");
            KVQuestTaskLists::Read(*task, element);
            objective->tasks.push_back(std::move(task));
        }
        quests->LinkObjectives();
        for (const auto& [kind, subtask] : quests->GetActiveSubTasks())
            if (kind == std::type_index(typeid(KVQuestSubTaskKill))) ++linkedKills;
        lost = new kvworldtest::TestBrigade(&session, troops.get(), 10);
        lost->SetID(nextId++);
        lost->SetScriptTag("lost");
        lost->SetOwnFaction(kPlayer);
        game.AddBrigade(lost);
    }
    // The subtasks withdraw from the objects they watch before those go.
    ~KillEventWorld() {
        quests->Clear();
        game.GetBrigades().Clear();
        game.GetCities().Clear();
    }
    KillEventWorld(const KillEventWorld&) = delete;
    KillEventWorld& operator=(const KillEventWorld&) = delete;

    // The consideration the event hands each kill subtask, reached by
    // walking every registered subtask and asking each for its kind.
    void ScanAll() {
        for (const auto& [kind, subtask] : quests->GetActiveSubTasks())
            if (auto* kill = dynamic_cast<KVQuestSubTaskKill*>(subtask)) kill->ConsiderObject(*lost);
    }

    static constexpr int32_t kPlayer = 1;
    kvtest::TestSession          session{{.factions = {"neutral", "athens", "sparta"}, .playerFaction = kPlayer}};
    KVGame&                      game = *session.game;
    KVQuestManager*              quests = nullptr;
    std::unique_ptr<KVBrigadeType> troops = kvworldtest::BrigadeTypeOf(KVBrigadeType::Subclass::None, 1.0f);
    kvworldtest::TestBrigade*    lost = nullptr;
    int                          linkedKills = 0;

private:
    void City(const std::string& tag) {
        auto* city = new sessiontest::TestCity(&session);
        city->SetID(nextId++);
        city->SetScriptTag(tag);
        city->name = tag;
        city->SetOwnFaction(kPlayer);
        game.GetCities().Insert(city);
    }
    // One subtask's element; a kill subtask counts brigades of sparta lost, so
    // the player's lost brigade is weighed by every one and completes none.
    std::string Item(const std::string& kind, const std::string& itemName, int index) {
        std::string fields;
        if (kind == "kill") {
            fields = "<targetfaction>sparta</targetfaction><numtotal>3</numtotal>";
        } else if (kind == "pressureplate") {
            fields = "<platename>gate</platename><numbrigades>1</numbrigades>";
        } else if (kind == "capture" || kind == "garrison") {
            fields = "<scripttag>Kyme</scripttag>";
        } else if (kind == "blockade") {
            fields = "<targettag>Kyme</targettag>";
        } else if (kind == "captureallcities" || kind == "captureslaves") {
            fields = "<faction>sparta</faction>";
        } else if (kind == "createrelation") {
            fields = "<faction1>sparta</faction1>";
        } else if (kind == "createtraderoute") {
            fields = "<starttag>Kyme</starttag>";
        } else if (kind == "container") {
            fields = "<containertag>Kyme</containertag><minbrigades>2</minbrigades><combatonly>true</combatonly>";
        } else if (kind == "build" || kind == "getcargo") {
            const std::string own = "w" + std::to_string(index);
            City(own);
            fields = "<scripttag>" + own + "</scripttag>" + (kind == "getcargo" ? "<cargoamount>5</cargoamount>" : "");
        } else if (kind == "engage") {
            fields = "<targettag>x</targettag>";
        } else if (kind == "merge") {
            fields = "<brigadetag1>a</brigadetag1><brigadetag2>b</brigadetag2>";
        } else if (kind == "discover") {
            fields = "<scripttag>lakeshore</scripttag>";
        } else if (kind == "complete") {
            fields = "<objective>elsewhere</objective>";
        }
        return "<" + kind + "><name>" + itemName + "</name>" + fields + "</" + kind + ">";
    }
    uint32_t nextId = 100;
};

void KillEventRow(benchmark::State& state, bool scan) {
    const int kills = static_cast<int>(state.range(0));
    std::unique_ptr<KillEventWorld> world;
    try {
        world = std::make_unique<KillEventWorld>(kills);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
        return;
    }
    if (world->quests->GetActiveSubTasks().size() != static_cast<std::size_t>(kKillEventSubTasks) ||
        world->linkedKills != kills) {
        state.SkipWithError("the manager did not link the 500 subtasks and their kill subtasks");
        return;
    }
    for (auto _ : state) {
        if (scan)
            world->ScanAll();
        else
            world->quests->NotifyKillSubTasks(*world->lost);
    }
    state.SetComplexityN(kills);
}

void BM_QuestKillEvent(benchmark::State& state) { KillEventRow(state, false); }
void BM_QuestKillScan(benchmark::State& state) { KillEventRow(state, true); }

}  // namespace

BENCHMARK(BM_QuestObjectiveFiles)->Name("quest/objective-files")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestObjectiveFilesPugixml)->Name("quest/objective-files-pugixml")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuestRead)->Name("quest/read")->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_QuestWrite)->Name("quest/write")->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_QuestRegistries)->Name("quest/registries")->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_QuestParseFloor)->Name("quest/parse-floor")->RangeMultiplier(10)->Range(1, 1000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
BENCHMARK(BM_QuestKillEvent)->Name("quest/kill-event")->Arg(5)->Arg(20)->Arg(80)->Complexity(benchmark::oN);
BENCHMARK(BM_QuestKillScan)->Name("quest/kill-scan")->Arg(5)->Arg(20)->Arg(80);
BENCHMARK_MAIN();
