/*
 * Builds a group of interchangeable sounds from a configuration node, picks one of them at random,
 * tracks which are cached, and writes the group back in a form that can be loaded again. Load
 * fills the entries through AddEntry, spreads the weights with Normalize and ends by setting the
 * cache target. From then on FirstUncachedSound, MarkCached, MarkFailed and DropSurplus move the
 * cached marks towards that target, and cachedCount has to follow the marks. Pick depends on the
 * weights Normalize left, so a change of the marks is followed by a new Normalize. The free
 * functions at the top turn masks, names and points into text and back.
 */
#include "game/audio/KVSoundGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/audio/KVSoundConfig.h"
#include "game/audio/KVSoundDesigner.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3ConfigString.h"
#include "rv3/entities/RV3EntityHost.h"
#include "rv3/files/RV3FileManager.h"
#include "rv3/files/RV3FileReference.h"
#include "rv3/sound/RV3Sound.h"
#include "rv3/sound/RV3SoundManager.h"
#include "rv3/types/RV3ValueKind.h"

namespace {

using kvsoundconfig::Lowered;
using kvsoundconfig::Trimmed;

// A word's place is its bit: "infantryheavy" is 1, "cavalry" at place 5 is 32, "constructionwood"
// at place 12 is 4096. Moving a word therefore changes the meaning of masks held in memory, and
// new words belong at the end. They must be in lower case, because ParseObjectSoundFlag lowers its
// input before comparing. GetGroupTests hands these masks out as uint16_t, which leaves room for
// 16 words.
constexpr const char* kFlagWords[] = {"infantryheavy", "infantrylight",    "infantryciv",      "shield",
                                      "javelins",      "cavalry",          "grassshort",       "grasslong",
                                      "forest",        "waterdeep",        "watershallow",     "constructionstone",
                                      "constructionwood"};

// The configuration reader decodes these in element text but not in
// attributes, so the cache's names are decoded here.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&dbquot;"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Undoes Escaped in a single pass. The scan moves past each decoded reference, so its result is
// not decoded again: "&amp;lt;" gives "&lt;" and not "<". An ampersand that starts none of the
// four references is kept as it is.
std::string Unescaped(const std::string& text) {
    static constexpr std::pair<const char*, char> kReferences[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&dbquot;", '"'}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&')
            for (const auto& [reference, byte] : kReferences) {
                const std::string_view ref(reference);
                if (text.compare(i, ref.size(), ref) == 0) {
                    out.push_back(byte);
                    i += ref.size();
                    replaced = true;
                    break;
                }
            }
        if (!replaced) out.push_back(text[i++]);
    }
    return out;
}

// Takes the first child of that name and ignores later ones; the names must match exactly, case
// included.
const RV3ConfigNode* FindFirst(const RV3ConfigNode& node, const char* name) {
    for (const auto& child : node.Children())
        if (child->GetName() == name) return child.get();
    return nullptr;
}

// Gives missing both when the node has too few values and when the value does not convert, so a
// caller can pass the current setting to keep it.
float FloatAt(const RV3ConfigNode& node, int32_t index, float missing) {
    float value = missing;
    if (index >= node.ValueCount() || node.GetValueAt(index, &value, RV3ValueFloat, sizeof(float)) != 1) return missing;
    return value;
}

std::vector<std::string> Words(const RV3ConfigNode& node) {
    std::vector<std::string> words;
    for (int32_t i = 0; i < node.ValueCount(); ++i) {
        std::string text;
        if (node.GetValueAt(i, &text, RV3ValueString, sizeof(std::string)) != 1) continue;
        // A list written without the stringlist type arrives as one text.
        std::size_t start = 0;
        // The test is <= so that a comma at the very end still leads to one last, empty piece,
        // which is dropped like other empty pieces: "shield, ,forest," gives "shield" and
        // "forest".
        while (start <= text.size()) {
            const std::size_t comma = text.find(',', start);
            const std::string word = Trimmed(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            if (!word.empty()) words.push_back(word);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    }
    return words;
}

std::string Text(const RV3ConfigNode& node) {
    std::string text;
    if (node.ValueCount() > 0) node.GetValueAt(0, &text, RV3ValueString, sizeof(std::string));
    return Trimmed(text);
}

// A mask as the cache writes it: one word per set bit, lowest first.
void AppendWords(std::string& out, uint32_t mask, std::string (*word)(uint32_t)) {
    // Mask 5 with ChannelWord gives "l, c". A bit the word function has no name for adds an empty
    // word, which Words drops on reading.
    bool first = true;
    for (uint32_t bit = 0; bit < 32; ++bit) {
        if (!(mask & (1u << bit))) continue;
        if (!first) out += ", ";
        out += word(1u << bit);
        first = false;
    }
}

// Load reads these words back through ParseSpeakerMask, so the two must agree on each word and its
// bit.
std::string ChannelWord(uint32_t bit) {
    switch (bit) {
    case 1: return "l";
    case 2: return "r";
    case 4: return "c";
    case 8: return "lfe";
    case 16: return "sl";
    case 32: return "sr";
    default: return {};
    }
}

}  // namespace

uint32_t ParseObjectSoundFlag(const std::string& word) {
    const std::string lowered = Lowered(word);
    for (std::size_t i = 0; i < std::size(kFlagWords); ++i)
        if (lowered == kFlagWords[i]) return 1u << i;
    RV3_THROW(RV3Exception, FormatString("Unrecognized object sound layer: %s", word.c_str()), "KVObjectSoundLayer");
}

// Expects exactly one bit; a mask of several bits, or a bit past the last word, gives an empty
// string.
std::string ObjectSoundFlagName(uint32_t bit) {
    for (std::size_t i = 0; i < std::size(kFlagWords); ++i)
        if (bit == (1u << i)) return kFlagWords[i];
    return {};
}

// Interpolates linearly between points, which must be in ascending x. Before the first point the
// line starts at (0, 0), and from the last point on its value is held. With (10, -6) and (20,
// -26), x = 5 gives -3, x = 15 gives -6 + 0.5 * -20 = -16, and x = 30 gives -26.
float EvaluateRolloffPoints(const std::vector<std::pair<float, float>>& points, float x) {
    if (points.empty()) return 0.0f;
    std::pair<float, float> previous{0.0f, 0.0f};
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& point = points[i];
        // Going on at equality lets the later of two points at the same x win, and keeps the
        // divisor below from being zero between them.
        if (x >= point.first) {
            previous = point;
            if (i + 1 == points.size()) return point.second;
            continue;
        }
        return previous.second + (x - previous.first) / (point.first - previous.first) * (point.second - previous.second);
    }
    return previous.second;
}

std::string KVSoundGroup::ReadName(const RV3ConfigNode& node) { return Unescaped(node.GetAttribute("name")); }

KVSoundGroup::KVSoundGroup(RV3SoundManager* soundManager, KVSoundDesigner* designer)
    : soundManager(soundManager), designer(designer) {}

KVSoundGroup::~KVSoundGroup() { Clear(); }

void KVSoundGroup::Clear() {
    sounds.clear();
    minSize = maxSize = probability = 1.0f;
    cachedCount = 0;
    flags = notFlags = 0;
    lod.clear();
    customRolloff.clear();
}

// The key is what the sound manager looks the sound up by, while file is the path WriteCache saves
// later. A sound the manager already holds in its cache counts at once, so cachedCount matches the
// marks from the start.
void KVSoundGroup::AddEntry(const std::string& key, const std::string& file, float weight, uint32_t channels) {
    KVSoundGroupEntry entry;
    entry.file = file;
    entry.weight = weight;
    entry.channels = channels;
    if (soundManager) {
        entry.soundId = soundManager->GetSoundIndex(key, true);
        RV3Sound* sound = soundManager->GetSoundByIndex(entry.soundId, true);
        entry.cached = sound && sound->GetCacheState() == Cached;
    }
    if (entry.cached) ++cachedCount;
    sounds.push_back(std::move(entry));
}

// Fills an empty group only: a group that has sounds must go through Clear before it is loaded
// again. A setting the node does not give keeps the value the member had. A null node reads
// nothing and just sets the cache target.
int KVSoundGroup::Load(RV3ConfigNode* node) {
    if (!sounds.empty())
        RV3_THROW(RV3Exception, std::string("Error initializing sound group. Sound group already has sounds."),
                  "KVSoundGroup");
    if (node) {
        name = ReadName(*node);
        if (const RV3ConfigNode* child = FindFirst(*node, "mintocache")) {
            uint32_t value = minToCache;
            if (child->GetValueAt(0, &value, RV3ValueUInt, sizeof(uint32_t)) == 1) minToCache = value;
        }
        if (const RV3ConfigNode* child = FindFirst(*node, "streamonly")) {
            bool value = false;
            if (child->GetValueAt(0, &value, RV3ValueBool, sizeof(bool)) == 1) streamOnly = value;
        }
        if (const RV3ConfigNode* child = FindFirst(*node, "minsize")) minSize = FloatAt(*child, 0, minSize);
        if (const RV3ConfigNode* child = FindFirst(*node, "maxsize")) maxSize = FloatAt(*child, 0, maxSize);
        if (const RV3ConfigNode* child = FindFirst(*node, "probability")) probability = FloatAt(*child, 0, probability);
        if (const RV3ConfigNode* child = FindFirst(*node, "flags"))
            for (const std::string& word : Words(*child)) flags |= ParseObjectSoundFlag(word);
        if (const RV3ConfigNode* child = FindFirst(*node, "notflags"))
            for (const std::string& word : Words(*child)) notFlags |= ParseObjectSoundFlag(word);
        if (const RV3ConfigNode* child = FindFirst(*node, "volume")) volume = FloatAt(*child, 0, volume);
        // FindRolloffCurve raises for an unknown name, so the curves must be loaded before the
        // groups that use them.
        if (const RV3ConfigNode* child = FindFirst(*node, "rollofftype"))
            if (designer) rolloffCurve = designer->FindRolloffCurve(Text(*child));

        // Without a host there is no file manager: wildcard sounds then add nothing, and the
        // others keep their path without a folder in front.
        RV3FileManager* files = nullptr;
        if (RV3EntityHost* host = node->GetApp()) files = host->GetFileManager();
        std::wstring cacheFolder;
        if (files) cacheFolder = files->GetCommonDataFolder() + L"/cache/";
        const std::string narrowCache = ToUTF8(cacheFolder);

        for (const auto& child : node->Children()) {
            if (child->GetName() == "lod") {
                lod.emplace_back(FloatAt(*child, 0, 0.0f), FloatAt(*child, 1, -1.0f));
            } else if (child->GetName() == "custrolloff") {
                customRolloff.emplace_back(FloatAt(*child, 0, 0.0f), FloatAt(*child, 1, 0.0f));
            } else if (child->GetName() == "sound") {
                // Only the text "false" makes the file a literal path; otherwise it is a pattern,
                // searched for below the cache folder.
                const bool wildcard = child->GetAttribute("wildcard") != "false";
                std::string file;
                float weight = 0.0f;
                uint32_t channels = 0;
                if (const RV3ConfigNode* f = FindFirst(*child, "file")) file = Text(*f);
                if (const RV3ConfigNode* w = FindFirst(*child, "weight")) weight = FloatAt(*w, 0, 0.0f);
                if (const RV3ConfigNode* c = FindFirst(*child, "channels"))
                    for (const std::string& word : Words(*c)) channels |= ParseSpeakerMask(word);
                if (wildcard && !file.empty() && files) {
                    std::vector<RV3FileReference> matches;
                    files->FindFiles(cacheFolder + ToWide(file), L"", false, matches);
                    // One sound element can become many entries, which all start with the
                    // element's weight and channels. Normalize then spreads them, unless the group
                    // has normalize="false".
                    for (const RV3FileReference& match : matches) {
                        const std::string path = ToUTF8(match.path);
                        AddEntry(path, path, weight, channels);
                    }
                } else if (!wildcard) {
                    AddEntry(file, narrowCache + file, weight, channels);
                }
            }
        }
        // Replaces the weights just read. WriteCache saves its groups with normalize="false" so
        // that their stored weights survive this step.
        if (node->GetAttribute("normalize") != "false") Normalize();
        // Counted after the wildcards are resolved: a group with mintocache 3 whose pattern
        // matches only two files raises here.
        if (sounds.size() < minToCache)
            RV3_THROW(RV3Exception,
                      FormatString("Error initializing sound group: %s. Min sounds to cache exceeds number of defined "
                                   "soudns.",
                                   name.c_str()),
                      "KVSoundGroup");
    }
    // Must come after the sounds and the lod pairs are read, since the target is worked out from
    // both.
    UpdateCacheTarget();
    return 1;
}

// Makes the weights running sums, the upper bounds PickEntry compares with. Four entries, all
// available, get 0.25, 0.5, 0.75 and 1. With none available the step is 0, which avoids a division
// by zero, and the weights all become 0.
void KVSoundGroup::Normalize() {
    if (sounds.empty()) return;
    uint32_t available = 0;
    for (const KVSoundGroupEntry& entry : sounds)
        if (IsAvailable(entry)) ++available;
    const float step = available == 0 ? 0.0f : 1.0f / static_cast<float>(available);
    float weight = 0.0f;
    for (KVSoundGroupEntry& entry : sounds) {
        weight += step;
        entry.weight = weight;
    }
}

// Draws r in thousandths, at most 0.999, and takes the first available entry whose weight reaches
// it. With weights 0.25, 0.5, 0.75 and 1, r = 0.6 picks the third. Because the first match wins,
// the weights must rise in entry order. Null when no available entry reaches r, as in an empty
// group.
const KVSoundGroupEntry* KVSoundGroup::PickEntry() const {
    const float r = static_cast<float>(plat::crt::showRand() % 1000) / 1000.0f;
    for (const KVSoundGroupEntry& entry : sounds)
        if (IsAvailable(entry) && entry.weight >= r) return &entry;
    return nullptr;
}

// Gives -1 when PickEntry finds nothing, so callers must test for it before using the id.
int32_t KVSoundGroup::Pick() const {
    const KVSoundGroupEntry* entry = PickEntry();
    return entry ? entry->soundId : -1;
}

// Sets how many sounds should be cached, from the designer's share of variations, or 1 without a
// designer. Without lod pairs it is that share of the sounds rounded up: 5 sounds at 0.5 give 3.
void KVSoundGroup::UpdateCacheTarget() {
    const float share = designer ? designer->GetSoundVariations() : 1.0f;
    const auto count = static_cast<uint32_t>(sounds.size());
    int64_t target = 0;
    if (lod.empty()) {
        target = static_cast<int64_t>(std::ceil(static_cast<float>(count) * share));
    } else {
        // The first pair's number holds unless a pair's threshold is at or above the share; of
        // those, the last one in file order wins. With pairs (1, 6), (0.5, 3) and (0.25, 1), a
        // share of 0.4 passes the first two and gives 3, and a share of 0.2 gives 1. The order of
        // the pairs therefore matters.
        target = static_cast<int64_t>(std::ceil(lod.front().second));
        for (const auto& [threshold, number] : lod)
            if (!(threshold < share)) target = static_cast<int64_t>(std::ceil(number));
    }
    // Compared unsigned, a negative count (a pair written with one value)
    // asks for every sound; and a share above 1 never asks for more than
    // there are, or the caching step would look for sounds that do not exist.
    const auto wanted = static_cast<uint32_t>(target);
    cacheTarget = wanted < count ? wanted : count;
}

// Passes over failed sounds, so one that cannot be cached does not come up again and hold back
// those after it. Gives -1 when nothing is left to cache.
int32_t KVSoundGroup::FirstUncachedSound() const {
    for (const KVSoundGroupEntry& entry : sounds)
        if (!entry.cached && !entry.failed) return entry.soundId;
    return -1;
}

// Raises for an id the group does not have; HoldsSound answers the same question without raising.
// If two entries share an id, the first is returned.
KVSoundGroupEntry& KVSoundGroup::FindEntry(int32_t soundId) {
    for (KVSoundGroupEntry& entry : sounds)
        if (entry.soundId == soundId) return entry;
    RV3_THROW(RV3Exception, std::string("Sound id not found in sound group."), "KVSoundGroup");
}

bool KVSoundGroup::HoldsSound(int32_t soundId) const {
    return std::any_of(sounds.begin(), sounds.end(), [&](const KVSoundGroupEntry& e) { return e.soundId == soundId; });
}

void KVSoundGroup::MarkCached(int32_t soundId) {
    KVSoundGroupEntry& entry = FindEntry(soundId);
    // A second call for the same sound must not count it twice, or cachedCount would exceed the
    // number of marks.
    if (entry.cached) return;
    entry.cached = true;
    ++cachedCount;
    // Recomputes the weights for the new set of marks, which also replaces weights loaded under
    // normalize="false".
    Normalize();
}

void KVSoundGroup::MarkFailed(int32_t soundId) { FindEntry(soundId).failed = true; }

// Takes marks away from the back, while FirstUncachedSound hands out sounds from the front, so the
// earlier entries are the ones that stay. With 5 cached and a target of 3, the last two cached
// entries lose their mark. Only the group's own marks and count change here; the sound manager is
// not called.
void KVSoundGroup::DropSurplus() {
    if (cachedCount <= cacheTarget) return;
    uint32_t surplus = cachedCount - cacheTarget;
    uint32_t dropped = 0;
    for (auto it = sounds.rbegin(); it != sounds.rend() && dropped < surplus; ++it)
        if (it->cached) {
            it->cached = false;
            ++dropped;
        }
    cachedCount = dropped > cachedCount ? 0 : cachedCount - dropped;
    Normalize();
}

float KVSoundGroup::EvaluateCustomRolloff(float x) const { return EvaluateRolloffPoints(customRolloff, x); }

// The group's own points take precedence over the designer's named curve. The group volume is
// added and the sum is capped at 0, full volume: -10 with a volume of 4 gives -6, and -2 with 4
// gives 0.
float KVSoundGroup::GetRolloff(float distance) const {
    const float base = customRolloff.empty() ? (designer ? designer->EvaluateRolloffCurve(rolloffCurve, distance) : 0.0f)
                                             : EvaluateCustomRolloff(distance);
    const float v = base + volume;
    return v < 0.0f ? v : 0.0f;
}

// Appends the group as text that Load can read, so an element added here needs its counterpart
// there.
void KVSoundGroup::WriteCache(std::string& out) const {
    out += FormatString("\t<soundgroup name=\"%s\" normalize=\"false\">\n", Escaped(name).c_str());
    out += FormatString("\t\t<minsize>%.2f</minsize>\n", minSize);
    out += FormatString("\t\t<maxsize>%.2f</maxsize>\n", maxSize);
    out += FormatString("\t\t<probability>%.2f</probability>\n", probability);
    // Without these three a stream-only group would be cached into memory
    // and every group rolled off on the first curve after the next start.
    if (minToCache != 1) out += FormatString("\t\t<mintocache>%u</mintocache>\n", minToCache);
    if (streamOnly) out += "\t\t<streamonly>true</streamonly>\n";
    if (rolloffCurve != 0 && designer)
        out += FormatString("\t\t<rollofftype>%s</rollofftype>\n",
                            Escaped(designer->GetRolloffCurveName(rolloffCurve)).c_str());
    if (flags != 0) {
        out += "\t\t<flags type=\"stringlist\">";
        AppendWords(out, flags, &ObjectSoundFlagName);
        out += "</flags>\n";
    }
    if (notFlags != 0) {
        out += "\t\t<notflags type=\"stringlist\">";
        AppendWords(out, notFlags, &ObjectSoundFlagName);
        out += "</notflags>\n";
    }
    for (const auto& [threshold, number] : lod)
        out += FormatString("\t\t<lod type=\"vector2d\">%.2f, %.2f</lod>\n", threshold, number);
    out += FormatString("\t\t<volume>%.2f</volume>", volume);
    for (const auto& [distance, level] : customRolloff)
        out += FormatString("\t\t<custrolloff type=\"vector2d\">%.2f, %.2f</custrolloff>\n", distance, level);
    // Load puts the cache folder in front of each literal file, so it is taken off here; left on,
    // it would be doubled at the next load. A path outside the folder is written whole.
    const std::string cacheFolder = designer ? designer->GetSoundCacheFolder() : std::string();
    for (const KVSoundGroupEntry& entry : sounds) {
        std::string file = entry.file;
        if (!cacheFolder.empty() && file.compare(0, cacheFolder.size(), cacheFolder) == 0)
            file = file.substr(cacheFolder.size());
        // The patterns were resolved when the group was loaded, so each entry is written as a
        // literal file and no search is needed to read it back.
        out += "\t\t<sound wildcard=\"false\">\n";
        out += "\t\t\t<file>" + Escaped(file) + "</file>\n";
        // Two decimals are kept: three available sounds with weights in steps of a third come back
        // as 0.33, 0.67 and 1.00, which still rise to 1 as PickEntry needs.
        out += FormatString("\t\t\t<weight>%.2f</weight>\n", entry.weight);
        if (entry.channels != 0) {
            out += "\t\t\t<channels type=\"stringlist\">";
            AppendWords(out, entry.channels, &ChannelWord);
            out += "</channels>\n";
        }
        out += "\t\t</sound>\n";
    }
    out += "\t</soundgroup>\n";
}
