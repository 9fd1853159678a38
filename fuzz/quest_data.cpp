// The quest data an objective file or a saved game gives, the first byte
// choosing the reader, the rest its XML text: 0 to 4 a subtask element read
// by the field list of a family (simple, counted, counted-unique,
// multi-match, incremental), 5 to 10 a progress record element read by its
// kind's (base, simple, capture, counted, counted-unique, incremental), 11
// to 32 a subtask element read by the field list of a kind, in the order of
// kKindReaders below, 33 to 45 a reward element read by the field list of a
// reward kind, in the order of kRewardReaders, 46 a task element whose
// subtask and reward items are read into a task's two lists, 47 an objective
// file (text or Fast Infoset) that an "ObjectiveFile" element names, read
// through the file manager as a scenario's quest section reads it. Other
// values are left for the readers to come. Refused only with the engine's
// errors, the string table's or "Bad lexical cast."; what was read must write
// an element (or objective file) that reads into a fresh object writing the
// same text.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <typeinfo>

#include "FuzzTargets.h"
#include "game/quests/KVQuestSubTaskCombat.h"
#include "game/quests/KVQuestSubTaskCounted.h"
#include "game/quests/KVQuestSubTaskCountedMultiMatch.h"
#include "game/quests/KVQuestSubTaskCountedUnique.h"
#include "game/quests/KVQuestSubTaskData.h"
#include "game/quests/KVQuestSubTaskEconomy.h"
#include "game/quests/KVQuestSubTaskIncremental.h"
#include "game/quests/KVQuestSubTaskPlaces.h"
#include "game/quests/KVQuestRewardKinds.h"
#include "game/quests/KVQuestSubTaskSimple.h"
#include "game/quests/KVQuestTask.h"
#include "game/quests/KVQuestObjective.h"
#include "game/quests/KVQuestTaskLists.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/files/FakeFileSystem.h"
#include "rv3/files/RV3AppStrings.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/entities/RV3EntityBase.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// The element T writes of object, as text.
template <class T>
std::string Written(T& object) {
    RV3XMLTree tree;
    tree.SetName(L"q");
    RV3Serializer<T>().Bind(&object).WriteXML(tree);
    std::stringbuf out;
    tree.WriteText(out);
    return out.str();
}

// Reads the element as a T; an accepted one must come back the same through its written form.
template <class T>
void ReadAndRoundTrip(const RV3XMLTree& element) {
    T first;
    try {
        RV3Serializer<T>().Bind(&first).ReadXML(element);
    } catch (const RV3Exception&) {
        return;
    } catch (const RV3LanguageException&) {  // a status name the game's texts lack
        return;
    } catch (const std::bad_cast&) {
        return;
    }
    const std::string text = Written(first);
    RV3XMLTree again;
    again.LoadTextFromMemory(text);
    T second;
    RV3Serializer<T>().Bind(&second).ReadXML(again);
    if (Written(second) != text) fuzz::Fail("a quest element read back differently");
}

// The kinds' field lists, modes 11 on.
using KindReader = void (*)(const RV3XMLTree&);
constexpr KindReader kKindReaders[] = {
    &ReadAndRoundTrip<KVQuestSubTaskCapture>,          &ReadAndRoundTrip<KVQuestSubTaskBlockade>,
    &ReadAndRoundTrip<KVQuestSubTaskCaptureAllCities>, &ReadAndRoundTrip<KVQuestSubTaskBuild>,
    &ReadAndRoundTrip<KVQuestSubTaskMerge>,            &ReadAndRoundTrip<KVQuestSubTaskDiscover>,
    &ReadAndRoundTrip<KVQuestSubTaskExtinguish>,       &ReadAndRoundTrip<KVQuestSubTaskChangeHome>,
    &ReadAndRoundTrip<KVQuestSubTaskCreateRelation>,   &ReadAndRoundTrip<KVQuestSubTaskComplete>,
    &ReadAndRoundTrip<KVQuestSubTaskKill>,             &ReadAndRoundTrip<KVQuestSubTaskCaptureSlaves>,
    &ReadAndRoundTrip<KVQuestSubTaskCreateUnit>,       &ReadAndRoundTrip<KVQuestSubTaskSettle>,
    &ReadAndRoundTrip<KVQuestSubTaskCavalryCharge>,    &ReadAndRoundTrip<KVQuestSubTaskFlankingPenalty>,
    &ReadAndRoundTrip<KVQuestSubTaskEngage>,           &ReadAndRoundTrip<KVQuestSubTaskPressurePlate>,
    &ReadAndRoundTrip<KVQuestSubTaskCreateTradeRoute>, &ReadAndRoundTrip<KVQuestSubTaskContainer>,
    &ReadAndRoundTrip<KVQuestSubTaskGarrison>,         &ReadAndRoundTrip<KVQuestSubTaskGetCargo>,
};
constexpr uint8_t kFirstKindMode = 11;

// The reward kinds' field lists, modes 33 on, in the order of their keys.
constexpr KindReader kRewardReaders[] = {
    &ReadAndRoundTrip<KVQuestReward>,
    &ReadAndRoundTrip<KVQuestRewardGold>,
    &ReadAndRoundTrip<KVQuestRewardBrigade>,
    &ReadAndRoundTrip<KVQuestRewardExpand>,
    &ReadAndRoundTrip<KVQuestRewardObjective>,
    &ReadAndRoundTrip<KVQuestRewardCargo>,
    &ReadAndRoundTrip<KVQuestRewardMigrants>,
    &ReadAndRoundTrip<KVQuestRewardPop>,
    &ReadAndRoundTrip<KVQuestRewardPreventRebellion>,
    &ReadAndRoundTrip<KVQuestRewardCapture>,
    &ReadAndRoundTrip<KVQuestRewardFillRecruits>,
    &ReadAndRoundTrip<KVQuestRewardHostility>,
    &ReadAndRoundTrip<KVQuestRewardIntimidation>,
};
constexpr uint8_t kFirstRewardMode = kFirstKindMode + std::size(kKindReaders);
constexpr uint8_t kTaskListsMode = kFirstRewardMode + std::size(kRewardReaders);

std::string WrittenLists(KVQuestTask& task) {
    RV3XMLTree tree;
    tree.SetName(L"task");
    KVQuestTaskLists::Write(task, tree);
    std::stringbuf out;
    tree.WriteText(out);
    return out.str();
}

// A task element's items read into the two lists; accepted ones come back the same.
void ReadTaskLists(const RV3XMLTree& element) {
    KVQuestTask first;
    try {
        KVQuestTaskLists::Read(first, element);
    } catch (const RV3Exception&) {
        return;
    } catch (const RV3LanguageException&) {
        return;
    } catch (const std::bad_cast&) {
        return;
    }
    const std::string text = WrittenLists(first);
    RV3XMLTree again;
    again.LoadTextFromMemory(text);
    KVQuestTask second;
    KVQuestTaskLists::Read(second, again);
    if (WrittenLists(second) != text) fuzz::Fail("a task's lists read back differently");
}

constexpr uint8_t kObjectiveFileMode = kTaskListsMode + 1;

// The objective that an "ObjectiveFile" element names, the file holding bytes.
void ReadObjective(const std::string& bytes, KVQuestObjective& objective) {
    RV3AppStrings strings;
    RV3FileManager files(&strings);
    auto memory = std::make_unique<FakeFileSystem>("DATA");
    memory->Add(L"quests/o.xml", bytes);
    files.Mount(std::move(memory), 0);
    RV3XMLTree element;
    element.LoadTextFromMemory("<ObjectiveFile>quests/o.xml</ObjectiveFile>");
    RV3Serializer<KVQuestObjective>(nullptr, &files).Bind(&objective).ReadXML(element);
}

std::string WrittenDefinition(KVQuestObjective& objective) {
    RV3XMLTree tree;
    tree.SetName(L"objective");
    objective.WriteDefinition(tree);
    std::stringbuf out;
    tree.WriteText(out);
    return out.str();
}

// An objective file as the game reads it; an accepted one comes back the same through its written form.
void ReadObjectiveFile(const std::string& bytes) {
    KVQuestObjective first;
    try {
        ReadObjective(bytes, first);
    } catch (const RV3Exception&) {
        return;
    }
    const std::string text = WrittenDefinition(first);
    KVQuestObjective second;
    ReadObjective(text, second);
    if (WrittenDefinition(second) != text) fuzz::Fail("an objective file read back differently");
}

}  // namespace

int FuzzQuestData(const uint8_t* data, std::size_t size) {
    fuzz::LoadStrings();
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    if (mode > kObjectiveFileMode) return 0;
    if (mode == kObjectiveFileMode) {
        ReadObjectiveFile(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
        return 0;
    }
    RV3XMLTree element;
    try {
        element.LoadTextFromMemory(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    } catch (const RV3Exception&) {
        return 0;
    }
    if (mode == kTaskListsMode) {
        ReadTaskLists(element);
        return 0;
    }
    if (mode >= kFirstRewardMode) {
        kRewardReaders[mode - kFirstRewardMode](element);
        return 0;
    }
    if (mode >= kFirstKindMode) {
        kKindReaders[mode - kFirstKindMode](element);
        return 0;
    }
    switch (mode) {
    case 0: ReadAndRoundTrip<KVQuestSubTaskSimple>(element); break;
    case 1: ReadAndRoundTrip<KVQuestSubTaskCounted>(element); break;
    case 2: ReadAndRoundTrip<KVQuestSubTaskCountedUnique>(element); break;
    case 3: ReadAndRoundTrip<KVQuestSubTaskCountedMultiMatch>(element); break;
    case 4: ReadAndRoundTrip<KVQuestSubTaskIncremental>(element); break;
    case 5: ReadAndRoundTrip<KVQuestSubTaskData>(element); break;
    case 6: ReadAndRoundTrip<KVQuestSubTaskSimpleData>(element); break;
    case 7: ReadAndRoundTrip<KVQuestSubTaskCaptureData>(element); break;
    case 8: ReadAndRoundTrip<KVQuestSubTaskCountedData>(element); break;
    case 9: ReadAndRoundTrip<KVQuestSubTaskCountedUniqueData>(element); break;
    default: ReadAndRoundTrip<KVQuestSubTaskIncrementalData>(element); break;
    }
    return 0;
}

#ifdef KESTRION_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FuzzQuestData(data, size); }
#endif
