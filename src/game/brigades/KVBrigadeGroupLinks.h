#pragma once
// A brigade's links to its neighbours in a group and its four formation
// slots. Directions 0-3 are KVFormationManager::LinkDir (the opposite of d
// is (d + 2) mod 4); each direction has two independent layers, 0 for the
// group itself and 1 for a preview of it. Linking keeps both sides
// symmetric: when A links to B in direction d, B links back to A in the
// opposite direction. A link to a brigade that is gone reads as empty.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>

#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3Vector.h"

class KVBrigade;
class KVEntityFormation;

class KVBrigadeGroupLinks {
public:
    using BrigadeRef = RV3PtrListIterTypes::tracked_iterator<KVBrigade>;
    static constexpr int32_t kDirections = 4;
    static constexpr int32_t kLayers     = 2;
    static constexpr int32_t kSlots      = 4;

    explicit KVBrigadeGroupLinks(KVBrigade* owner);
    ~KVBrigadeGroupLinks();
    KVBrigadeGroupLinks(const KVBrigadeGroupLinks&) = delete;
    KVBrigadeGroupLinks& operator=(const KVBrigadeGroupLinks&) = delete;

    static int32_t Opposite(int32_t dir) { return (dir + 2) % kDirections; }

    // Clears every link, the slot offsets, the formations and both flags.
    void Reset();

    // The slot takes ownership of the formation (null empties it).
    void SetFormation(int32_t slot, std::unique_ptr<KVEntityFormation> formation);
    // Slot `to` gets a copy of slot `from`'s formation, or none.
    void CopyFormation(int32_t to, int32_t from);
    // Slot `to` takes slot `from`'s formation; `from` is left empty.
    void MoveFormation(int32_t to, int32_t from);
    KVEntityFormation* GetFormation(int32_t slot) const { return m_formations.at(static_cast<std::size_t>(slot)).get(); }
    const RV3Vector& GetSlotOffset(int32_t slot) const { return m_slotOffsets.at(static_cast<std::size_t>(slot)); }
    void SetSlotOffset(int32_t slot, const RV3Vector& offset) { m_slotOffsets.at(static_cast<std::size_t>(slot)) = offset; }

    // Sets this side of a link only.
    void SetLinkOneSided(int32_t dir, int32_t layer, const BrigadeRef& ref);
    // Links to the brigade and it back to the owner in the opposite direction.
    void SetLink(int32_t dir, int32_t layer, const BrigadeRef& ref);
    // Takes over the referred brigade's link in the direction, clearing it there.
    void Unlink(int32_t dir, int32_t layer, const BrigadeRef& ref);
    // Puts the referred brigade next to the owner in the direction, between it and its old neighbour.
    void InsertLink(int32_t dir, int32_t layer, const BrigadeRef& ref);
    // Takes the owner out of the layer's chains, joining its neighbours. Its own links stay.
    void SpliceOut(int32_t layer);

    bool HasLink(int32_t dir, int32_t layer) const { return GetLinkRef(dir, layer).IsValid(); }
    KVBrigade* GetLink(int32_t dir, int32_t layer) const { return GetLinkRef(dir, layer).Get(); }
    const BrigadeRef& GetLinkRef(int32_t dir, int32_t layer) const { return m_links.at(Index(dir, layer)); }
    void ClearLink(int32_t dir, int32_t layer);

    KVBrigade* GetOwner() const { return m_owner; }
    // A brigade's tracked reference, through the game's list of objects; empty outside a game.
    static BrigadeRef TrackedRef(KVBrigade* brigade);
    bool HaveLinksChanged() const { return m_linksChanged; }
    void SetLinksChanged(bool changed) { m_linksChanged = changed; }
    bool GetGroupFlag() const { return m_groupFlag; }
    void SetGroupFlag(bool flag) { m_groupFlag = flag; }

    // The layer's group leader as last walked to from the owner, or null once any link of any
    // brigade has changed since (set, cleared, or emptied by its target leaving the game). A
    // long group asks every member's leader many times a think, and each walk is the group's length.
    KVBrigade* CachedLeader(int32_t layer) const {
        const auto at = static_cast<std::size_t>(layer);
        return m_leaderStamp.at(at) == s_linkStamp.load(std::memory_order_relaxed) ? m_leader[at] : nullptr;
    }
    void CacheLeader(int32_t layer, KVBrigade* leader) const {
        const auto at = static_cast<std::size_t>(layer);
        m_leader.at(at) = leader;
        m_leaderStamp[at] = s_linkStamp.load(std::memory_order_relaxed);
    }

private:
    // A link, which marks every cached leader stale whenever it changes.
    class LinkRef final : public BrigadeRef {
    public:
        LinkRef() = default;
        LinkRef(const LinkRef& other) : BrigadeRef(other) { Changed(); }
        LinkRef& operator=(const LinkRef& other) { return *this = static_cast<const BrigadeRef&>(other); }
        LinkRef& operator=(const BrigadeRef& other) {
            BrigadeRef::operator=(other);
            Changed();
            return *this;
        }
        ~LinkRef() override { Changed(); }
        void Invalidate() override {
            BrigadeRef::Invalidate();
            Changed();
        }

    private:
        static void Changed() { s_linkStamp.fetch_add(1, std::memory_order_relaxed); }
    };

    static std::size_t Index(int32_t dir, int32_t layer) { return static_cast<std::size_t>(dir * kLayers + layer); }
    BrigadeRef OwnerRef() const { return TrackedRef(m_owner); }

    KVBrigade*                                               m_owner;  // not owned
    std::array<LinkRef, kDirections * kLayers>               m_links;
    mutable std::array<KVBrigade*, kLayers>                  m_leader{};
    mutable std::array<uint64_t, kLayers>                    m_leaderStamp{};  // 0: never walked
    static inline std::atomic<uint64_t>                      s_linkStamp{1};
    bool                                                     m_linksChanged = false;
    bool                                                     m_groupFlag    = false;
    std::array<RV3Vector, kSlots>                            m_slotOffsets{};
    // Declared after the links, so they go first when the member is destroyed.
    std::array<std::unique_ptr<KVEntityFormation>, kSlots>   m_formations;
};
