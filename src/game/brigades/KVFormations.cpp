/*
 * Provides what formations of every shape share: the type's settings, the list of places, copying,
 * a ground check and saving. A type creates a formation through the entity manager, sets its count
 * and calls Arrange, which the shapes override; they empty the old layout with ClearLayout and
 * refill it with AddPosition. Saving and loading go through one walk, VisitSavedMember, so both
 * directions use the same field names in the same order. Shape-specific data joins in through the
 * CopyFrom, IsEqual and VisitClassFields overrides.
 */
#include "game/brigades/KVFormations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "game/brigades/KVBrigade.h"
#include "game/brigades/KVBrigadeType.h"
#include "game/nav/KVNavigationHost.h"
#include "game/world/KVSavedFields.h"
#include "platform/CrtRand.h"
#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3StringUtils.h"
#include "rv3/entities/RV3ConfigNode.h"
#include "rv3/entities/RV3EntityManager.h"
#include "rv3/types/RV3BoundSerializer.h"
#include "rv3/types/RV3BoundSerializerVector.h"
#include "rv3/xml/RV3XMLTree.h"

namespace {

// Indexed by the value of FormationKind, so the order must match the enum. Saved games store these
// names as "formtype" and definitions use them in "formationtype"; a changed entry would make the
// old name read as None.
constexpr std::array<const char*, kFormationKindCount> kKindNames = {
    "None",   "Line",   "Column",  "Open",   "Wedge",   "Chevron", "Pincer", "EchelonRight", "EchelonLeft",
    "Circle", "Ring",   "Concave", "Convex", "Diamond", "Camp",    "Siege",  "Construction", "Rout",
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Folds ASCII letters only, so the result does not depend on the locale.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// A jitter component: a draw of -1.00 to 0.99 in hundredths, scaled.
float JitterComponent(float amplitude) {
    // A zero, negative or NaN amplitude returns before the draw and so leaves the random sequence
    // where it was.
    if (!(amplitude > 0.0f)) return 0.0f;
    return (static_cast<float>(plat::crt::rand() % 200) / 100.0f - 1.0f) * amplitude;
}

// Widens char by char without decoding, which is enough for the ASCII names in kKindNames.
std::wstring Widen(const char* text) { return std::wstring(text, text + std::char_traits<char>::length(text)); }

// The jitter is not among the saved fields.
void VisitPlace(KVSavedFields& item, KVEntityFormation::FormationPos& place) {
    item.Always(L"offset", place.offset);
    item.Field(L"dir", place.dir, RV3Vector(0.0f, 1.0f));
    item.Field(L"rank", place.rank, 0u);
    item.Field(L"flags", place.flags, 0u);
    // Kept so that a loaded brigade knows its front row before the next relayout.
    item.Field(L"row", place.row, 0u);
}

}  // namespace

FormationKind FormationKindFromString(std::string_view name) {
    for (int32_t kind = 0; kind < kFormationKindCount; ++kind)
        if (EqualsIgnoringCase(name, kKindNames[static_cast<std::size_t>(kind)]))
            return static_cast<FormationKind>(kind);
    return FormationKind::None;
}

const char* FormationKindName(int32_t kind) {
    if (kind < 0 || kind >= kFormationKindCount) return kKindNames[0];
    return kKindNames[static_cast<std::size_t>(kind)];
}

// A key that is missing leaves its default in place. A "formationtype" that is present but unknown
// does not: it sets the kind to None.
KVEntityFormationType::KVEntityFormationType(RV3EntityHost* app, RV3ConfigNode* definition)
    : RV3EntityBaseType(app, definition) {
    if (!definition) return;
    std::string kind;
    if (ReadKey(*definition, "formationtype", "%s", &kind)) m_formationType = FormationKindFromString(kind);
    ReadKey(*definition, "mincolspacing", "%f", &m_minColSpacing);
    ReadKey(*definition, "maxcolspacing", "%f", &m_maxColSpacing);
    ReadKey(*definition, "rowspaceratio", "%f", &m_rowSpaceRatio);
    definition->Rewind();
    if (definition->FindChild("random")) {
        // Reads into a copy, so m_random changes only when both amplitudes were read.
        float amplitude[2] = {m_random.x, m_random.y};
        if (definition->GetChildFloats(amplitude, 2)) m_random = RV3Vector(amplitude[0], amplitude[1]);
    }
}

KVEntityFormationType::~KVEntityFormationType() = default;

// Rewinds before each search, so keys can be read in any order. The pointer must match the format,
// which the compiler cannot check through void*: std::string for "%s", float for "%f", bool for
// "%b" and int32_t for "%d". Any other format returns false and leaves the target untouched.
bool KVEntityFormationType::ReadKey(RV3ConfigNode& definition, const char* key, const char* format, void* out) {
    definition.Rewind();
    if (!definition.FindChild(key)) return false;
    const std::string_view kind(format);
    if (kind == "%s") return definition.Scan("%s", static_cast<std::string*>(out)) != 0;
    if (kind == "%f") return definition.Scan("%f", static_cast<float*>(out)) != 0;
    if (kind == "%b") return definition.Scan("%b", static_cast<bool*>(out)) != 0;
    if (kind == "%d") return definition.Scan("%d", static_cast<int32_t*>(out)) != 0;
    return false;
}

std::unique_ptr<KVEntityFormation> KVEntityFormationType::NewFormation() {
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(this);
    // Ownership moves only after the cast succeeds; an entity of another class is destroyed with
    // its pointer on return, and the caller gets null.
    if (auto* formation = dynamic_cast<KVEntityFormation*>(entity.get())) {
        entity.release();
        return std::unique_ptr<KVEntityFormation>(formation);
    }
    return nullptr;
}

std::unique_ptr<KVEntityFormation> KVEntityFormationType::CreateFormation(uint32_t n) {
    std::unique_ptr<KVEntityFormation> formation = NewFormation();
    if (!formation) return nullptr;
    // The count must be set before Arrange, which lays out m_count units. Width 0 with mode 0 asks
    // for a fresh layout.
    formation->SetCount(n);
    formation->Arrange(0.0f, 0);
    return formation;
}

// Draws y before x in separate statements, because the order in which constructor arguments are
// evaluated is unspecified. Swapping them would give different jitter for the same random
// sequence.
RV3Vector KVEntityFormationType::GetJitter() const {
    const float y = JitterComponent(m_random.y);
    const float x = JitterComponent(m_random.x);
    return RV3Vector(x, y);
}

// Starts at the widest column spacing, with the row spacing in proportion: a maximum of 2 and a
// ratio of 1.5 give rows 3 apart. No places exist until a layout, copy or load adds them.
KVEntityFormation::KVEntityFormation(KVEntityFormationType* type) : RV3EntityBase(type) {
    m_colspace = type->GetMaxColSpacing();
    m_rowspace = type->GetMaxColSpacing() * type->GetRowSpaceRatio();
}

KVEntityFormation::~KVEntityFormation() = default;

std::unique_ptr<RV3EntityBase> KVEntityFormation::Clone() { return CloneFormation(); }

// Creating the copy from the same type gives it the same class, which the static_casts in the
// CopyFrom overrides rely on. The remembered footprint is not copied, so the clone checks the
// ground for itself.
std::unique_ptr<KVEntityFormation> KVEntityFormation::CloneFormation() {
    std::unique_ptr<RV3EntityBase> entity = RV3EntityManager::CreateEntityFromType(m_type);
    auto* copy = dynamic_cast<KVEntityFormation*>(entity.get());
    if (!copy) return nullptr;
    entity.release();
    std::unique_ptr<KVEntityFormation> owned(copy);
    owned->CopyFrom(*this);
    return owned;
}

void KVEntityFormation::CopyFrom(const KVEntityFormation& other) {
    m_count = other.m_count;
    m_width = other.m_width;
    m_length = other.m_length;
    m_frontOffset = other.m_frontOffset;
    m_targetWidth = other.m_targetWidth;
    m_colspace = other.m_colspace;
    m_rowspace = other.m_rowspace;
    m_positions = other.m_positions;
}

// Compares overall size and not single places: widths of 10 and 10.005 count as equal. The type
// comes first, and the overrides depend on that check before they look at their own fields.
bool KVEntityFormation::IsEqual(const KVEntityFormation& other) const {
    return m_type == other.m_type && m_count == other.m_count && std::fabs(m_width - other.m_width) < 0.01f &&
           std::fabs(m_length - other.m_length) < 0.01f;
}

// Lays out afresh, so an earlier target width or mode 1 spacing request is not passed on.
void KVEntityFormation::SetUnitCount(uint32_t n) {
    m_count = n;
    Arrange(0.0f, 0);
}

// The reference points into m_positions and is valid only until the next layout or load changes
// that vector.
const KVEntityFormation::FormationPos& KVEntityFormation::GetPosition(uint32_t index) const {
    if (index >= m_positions.size())
        RV3_THROW(RV3Exception,
                  FormatString("Formation index (%d) exceeds number of positions (%d).", static_cast<int>(index),
                               static_cast<int>(m_positions.size())),
                  "KVFormations");
    return m_positions[index];
}

// Leaves the count, the spacings and the target width alone, since the layout that follows reads
// or sets them. Row counts belong to the shapes, which clear them themselves when they need to.
void KVEntityFormation::ClearLayout() {
    m_width = 0.0f;
    m_length = 0.0f;
    m_frontOffset = 0.0f;
    m_positions.clear();
    m_positions.reserve(m_count);
}

void KVEntityFormation::AddPosition(const RV3Vector& offset, const RV3Vector& dir, uint32_t row) {
    FormationPos place;
    place.offset = offset;
    // Each place draws its jitter as it is added, so a new layout brings new jitter, and the order
    // of the calls decides which place gets which draw.
    place.jitter = GetJitter();
    place.dir = dir;
    place.row = row;
    m_positions.push_back(place);
}

// Checks whether either flank of the formation, from its front line back to its full length,
// crosses something blocking. The direction must be a unit vector, as it scales the offsets and
// its dot product is compared with a cosine. A single unit counts as unblocked, and its remembered
// result is dropped.
bool KVEntityFormation::IsFootprintBlocked(const KVNavigationHost& game, const RV3Vector& pos, const RV3Vector& dir) {
    if (m_count == 1) {
        m_footprint.reset();
        return false;
    }
    // Reuses the last answer while size, place and facing have barely changed: 0.2 in length and
    // width, about 0.22 in distance (the square root of 0.05) and about 18 degrees. A hit does not
    // update the stored values, so many small moves still add up to a new check.
    if (m_footprint && std::fabs(m_footprint->length - m_length) <= 0.2f &&
        std::fabs(m_footprint->width - m_width) <= 0.2f && m_footprint->pos.DistanceSquared(pos) <= 0.05f &&
        m_footprint->dir.x * dir.x + m_footprint->dir.y * dir.y >= 0.95f)
        return m_footprint->blocked != 0;
    if (!m_footprint) m_footprint = std::make_unique<Footprint>();
    constexpr uint32_t kBlockingFlags = 2;
    const float     half = m_width * 0.5f;
    // With pos (0, 0), dir (0, 1), width 10 and length 4, the flanks run from (5, 0) to (5, -4)
    // and from (-5, 0) to (-5, -4). The second is tested only when the first is clear.
    const RV3Vector right(dir.y, -dir.x);
    const RV3Vector a(pos.x + half * right.x, pos.y + half * right.y);
    const RV3Vector b(pos.x - half * right.x, pos.y - half * right.y);
    const RV3Vector back(-m_length * dir.x, -m_length * dir.y);
    bool blocked = game.IsSegmentBlocked(a, RV3Vector(a.x + back.x, a.y + back.y), nullptr, kBlockingFlags);
    if (!blocked) blocked = game.IsSegmentBlocked(b, RV3Vector(b.x + back.x, b.y + back.y), nullptr, kBlockingFlags);
    *m_footprint = {blocked ? 1 : 0, pos, dir, m_width, m_length};
    return blocked;
}

// Swaps left and right for every shape, and front and back for boxes as well. Places keep their
// index, facing and row number, so afterwards a box's row 0 stands at the back.
void KVEntityFormation::Reverse() {
    for (FormationPos& place : m_positions) {
        place.offset.x = -place.offset.x;
        place.jitter.x = -place.jitter.x;
        place.jitter.y = -place.jitter.y;
    }
    if (m_positions.empty() || !GetFormationType()->IsA(RV3MakeId("FBOX"))) return;
    float lo = m_positions.front().offset.y, hi = lo;
    for (const FormationPos& place : m_positions) {
        lo = std::min(lo, place.offset.y);
        hi = std::max(hi, place.offset.y);
    }
    // A box with a single row has no depth to mirror, and the division below would be by zero.
    if (!(hi - lo > 0.0f)) return;
    // Maps y to lo + hi - y: rows at -1, -3 and -5 become -5, -3 and -1, within the same bounds.
    for (FormationPos& place : m_positions) place.offset.y = lo + (hi - lo) * (1.0f - (place.offset.y - lo) / (hi - lo));
}

// A brigade whose container is valid saves its formation with "usedefault" set, which leaves out
// the spacings and places.
void KVEntityFormation::WriteSaved(const KVBrigade& brigade, const KVEntityFormation* formation, RV3XMLTree& element) {
    WriteSavedMember(formation, brigade.GetContainer().IsValid(), element);
}

std::unique_ptr<KVEntityFormation> KVEntityFormation::LoadSaved(KVBrigade& brigade, const RV3XMLTree& element) {
    // Captures nothing and receives the brigade type through the context pointer. A brigade
    // without a type yields null, which the reader reports as an undefined formation.
    const TypeLookup lookup = [](const void* context, FormationKind kind) -> KVEntityFormationType* {
        const auto* type = static_cast<const KVBrigadeType*>(context);
        return type ? type->GetFormationType(kind) : nullptr;
    };
    return ReadSavedMember(element, lookup, brigade.GetBrigadeType(), brigade.GetEffectiveUnitCount());
}

void KVEntityFormation::WriteSavedMember(const KVEntityFormation* formation, bool useDefault, RV3XMLTree& element) {
    if (!formation)
        RV3_THROW(RV3Exception,
                  "This should never happen; the save code assumes that the object has been initialized.  Did you "
                  "specify .Default() for the serializer object?",
                  "KVFormations");
    KVSavedFields fields(element);
    // Writing only reads the formation, so a const one may walk the list both ways share.
    VisitSavedMember(fields, const_cast<KVEntityFormation*>(formation), useDefault, nullptr, nullptr, 0);
}

std::unique_ptr<KVEntityFormation> KVEntityFormation::ReadSavedMember(const RV3XMLTree& element, TypeLookup lookup,
                                                                      const void* context, uint32_t defaultCount) {
    KVSavedFields fields(element);
    return VisitSavedMember(fields, nullptr, false, lookup, context, defaultCount);
}

// Serves both directions: a writer passes the formation and gets null back, a reader passes null
// and receives the new one. The kind and the default flag come first because a reader needs both
// to create the object that the remaining fields fill.
std::unique_ptr<KVEntityFormation> KVEntityFormation::VisitSavedMember(KVSavedFields& fields,
                                                                       KVEntityFormation* formation, bool useDefault,
                                                                       TypeLookup lookup, const void* context,
                                                                       uint32_t defaultCount) {
    std::wstring kind;
    if (formation)
        kind = Widen(FormationKindName(static_cast<int32_t>(formation->GetFormationType()->GetFormationKind())));
    fields.Always(L"formtype", kind);
    const std::string name = ToUTF8(kind);
    // The lookup is called only when reading; writers pass null for it.
    KVEntityFormationType* type = fields.Reading() ? lookup(context, FormationKindFromString(name)) : nullptr;
    if (fields.Reading() && !type)
        RV3_THROW(RV3Exception, FormatString("Error loading brigade. %s formation is not defined.", name.c_str()),
                  "KVFormations");
    fields.Always(L"usedefault", useDefault, false);
    std::unique_ptr<KVEntityFormation> made;
    if (fields.Reading()) {
        // A default formation is laid out in full for defaultCount units, while any other starts
        // empty so that the saved places can be appended. A failed creation raises only in the
        // second case; in the first the result is null.
        made = useDefault ? type->CreateFormation(defaultCount) : type->NewFormation();
        if (!made && !useDefault)
            RV3_THROW(RV3Exception, FormatString("Error creating brigade formation entity: %s", name.c_str()),
                      "KVFormations");
        formation = made.get();
    }
    if (!useDefault) formation->VisitSavedShape(fields);
    // Runs for default formations too, and after their layout, so it works on counts that Arrange
    // has already set.
    if (formation) formation->VisitClassFields(fields);
    return made;
}

void KVEntityFormation::VisitSavedShape(KVSavedFields& fields) {
    fields.Always(L"width", m_width);
    fields.Always(L"length", m_length);
    fields.Field(L"frontoffset", m_frontOffset, 0.0f);
    fields.Always(L"colspace", m_colspace);
    fields.Always(L"rowspace", m_rowspace);
    fields.Child(L"pos", [&](KVSavedFields& places) {
        places.Children(L"item", m_positions.size(), [&](KVSavedFields& item, std::size_t index) {
            // On reading, the entry must exist before VisitPlace can fill it; this relies on
            // m_positions being empty at the start.
            if (item.Reading()) m_positions.emplace_back();
            VisitPlace(item, m_positions[index]);
        });
    });
    // Neither value is saved: the count follows from the places read, and the loaded width becomes
    // the target.
    if (fields.Reading()) {
        m_count = static_cast<uint32_t>(m_positions.size());
        m_targetWidth = m_width;
    }
}

void VisitFormationCounts(KVSavedFields& fields, std::vector<uint32_t>& values, const wchar_t* name) {
    fields.Child(name, [&](KVSavedFields& list) {
        // Drops the counts that a default layout has already produced, so the saved list does not
        // mix with them.
        if (list.Reading()) values.clear();
        list.Each(L"item", values);
    });
}
