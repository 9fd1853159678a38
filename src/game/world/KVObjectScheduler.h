#pragma once
// Spreads the per-tick update of many objects over frames and over real
// time. Up to six priority levels each have one bin: a frame bin works
// through all of its objects once every so many ticks, a time bin once every
// so many seconds of the game's real clock (which runs also while the game is
// paused). Each tick a bin updates only the share of its objects that keeps
// it on that schedule. Objects that report themselves finished are taken out
// when their turn comes and handed to the delete callback.
//
// T is a world object; what the scheduler asks of it beyond its ID, think
// and time stamp is the finished test of KVSchedulerTraits<T>, which the
// object's class supplies.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <memory>

#include "rv3/core/RV3Base.h"
#include "rv3/core/RV3Exception.h"
#include "rv3/core/RV3PtrList.h"
#include "rv3/core/RV3StringUtils.h"

class RV3App;
class KVWorldClock;

// What the scheduler asks of an object that KVWorldObject does not answer.
template <class T>
struct KVSchedulerTraits {
    // True when the object is to be taken out and deleted.
    static bool IsFinished(const T& object);
};

namespace KVScheduling {
// The real clock in seconds and this frame's real time in milliseconds; 0
// without a clock.
double RealClock(const KVWorldClock* clock);
float RealFrameMs(const KVWorldClock* clock);
}  // namespace KVScheduling

template <class T>
class KVObjectScheduler {
public:
    using ObjectRef = RV3PtrListIterTypes::tracked_iterator<T>;
    using DeleteCallback = void (*)(RV3App* app, T* object);

    static constexpr int      kLevelCount = 6;
    // The update count that stands for all objects left in the pass.
    static constexpr uint32_t kAll = std::numeric_limits<uint32_t>::max();

    class KVObjectBin {
    public:
        KVObjectBin(const KVWorldClock* clock, KVObjectScheduler* scheduler, int32_t level)
            : m_clock(clock), m_scheduler(scheduler), m_level(level), m_cursor(m_list.end()) {}
        KVObjectBin(const KVObjectBin&) = delete;
        KVObjectBin& operator=(const KVObjectBin&) = delete;

        // How many objects to handle in this tick; kAll for all that remain.
        virtual uint32_t GetUpdateCount() = 0;
        // Handles up to GetUpdateCount objects, starting a new pass when the
        // last one was reached.
        virtual void Update();
        // Forgets every object, then starts a new pass.
        virtual void Clear();
        // Puts the cursor on the first object and takes the pass's start time.
        virtual void StartPass();

        // An object stamped before the pass began is reached in this pass;
        // one stamped since waits for the next.
        void Add(const ObjectRef& object);
        // An ID the bin does not hold is ignored.
        void Remove(uint32_t id);

        int32_t GetLevel() const { return m_level; }
        uint32_t GetSize() const { return static_cast<uint32_t>(m_list.size()); }
        // Objects not yet handled in this pass.
        uint32_t GetRemaining() const { return m_remaining; }
        uint32_t GetUpdatedInPass() const { return m_updatedInPass; }
        double GetPassStart() const { return m_passStart; }

    protected:
        // Destroyed only by the scheduler, through the concrete type.
        ~KVObjectBin() = default;

        const KVWorldClock* m_clock;  // not owned; may be null

    private:
        struct Entry {
            ObjectRef object;
            uint32_t  pass;  // the pass behind whose cursor the entry stands
        };
        using Position = typename std::list<Entry>::iterator;

        bool IsPending(const Entry& entry) const { return entry.pass != m_pass; }
        // Takes the entry out of the list and the index, moving the cursor past it.
        void Drop(Position position, uint32_t id);

        KVObjectScheduler*           m_scheduler;  // the owner
        int32_t                      m_level;
        std::map<uint32_t, Position> m_index;
        std::list<Entry>             m_list;
        Position                     m_cursor;
        double                       m_passStart = 0.0;
        uint32_t                     m_updatedInPass = 0;
        uint32_t                     m_pass = 0;
        uint32_t                     m_remaining = 0;
    };

    class KVObjectFrameBin final : public KVObjectBin {
    public:
        KVObjectFrameBin(const KVWorldClock* clock, KVObjectScheduler* scheduler, int32_t level, uint32_t period)
            : KVObjectBin(clock, scheduler, level), m_period(period) {}
        ~KVObjectFrameBin() = default;

        // A pass of N ticks begins at tick 1, so it takes N - 1 ticks.
        uint32_t GetUpdateCount() override;
        void Update() override;
        void StartPass() override;
        // Ticks per pass.
        uint32_t GetPeriod() const { return m_period; }

    private:
        uint32_t m_period;
        uint32_t m_frame = 0;
    };

    class KVObjectTimeBin final : public KVObjectBin {
    public:
        KVObjectTimeBin(const KVWorldClock* clock, KVObjectScheduler* scheduler, int32_t level, float period)
            : KVObjectBin(clock, scheduler, level), m_period(period) {}
        ~KVObjectTimeBin() = default;

        // The objects left, spread evenly over the time left in the pass.
        uint32_t GetUpdateCount() override;
        // Seconds per pass.
        float GetPeriod() const { return m_period; }

    private:
        float m_period;
    };

    // The time bins keep to the clock's real time; the delete callback is handed the application.
    KVObjectScheduler(RV3App* app, const KVWorldClock* clock, DeleteCallback deleteCallback = nullptr)
        : m_app(app), m_clock(clock), m_deleteCallback(deleteCallback) {}
    KVObjectScheduler(const KVObjectScheduler&) = delete;
    KVObjectScheduler& operator=(const KVObjectScheduler&) = delete;
    ~KVObjectScheduler() {
        for (auto& bin : m_bins) DeleteBin(bin);
    }

    // Defines the bin of a level, once: a frame bin with a period in ticks,
    // a time bin with a period in seconds.
    void SetFrameBin(int32_t level, uint32_t period);
    void SetTimeBin(int32_t level, float period);
    // Adds the object to the bin of the level.
    void Add(int32_t level, const ObjectRef& object);
    // Removes the object with that ID from the bin of the level.
    void Remove(int32_t level, uint32_t id);
    // Every defined bin's tick, in level order.
    void Update();
    // Empties every defined bin.
    void Clear();
    // Starts a new pass in every defined bin, so that each reaches every object it holds.
    void StartPasses();

    // The bin of a level, or null.
    KVObjectBin* GetBin(int32_t level) const {
        return level >= 0 && level < kLevelCount ? m_bins[static_cast<size_t>(level)].bin : nullptr;
    }
    DeleteCallback GetDeleteCallback() const { return m_deleteCallback; }
    void SetDeleteCallback(DeleteCallback callback) { m_deleteCallback = callback; }
    RV3App* GetApp() const { return m_app; }

private:
    // The bin and how to destroy it: bins have no virtual destructor.
    struct BinSlot {
        KVObjectBin* bin = nullptr;
        bool         timed = false;
    };

    static void DeleteBin(BinSlot& slot) {
        if (slot.timed)
            delete static_cast<KVObjectTimeBin*>(slot.bin);
        else
            delete static_cast<KVObjectFrameBin*>(slot.bin);
        slot.bin = nullptr;
    }
    BinSlot& DefinableSlot(int32_t level);
    KVObjectBin& BinFor(int32_t level, const wchar_t* action);

    RV3App*                           m_app;    // not owned
    const KVWorldClock*               m_clock;  // not owned; may be null
    std::array<BinSlot, kLevelCount>  m_bins;
    DeleteCallback                    m_deleteCallback;
};

template <class T>
typename KVObjectScheduler<T>::BinSlot& KVObjectScheduler<T>::DefinableSlot(int32_t level) {
    if (level < 0 || level >= kLevelCount)
        RV3_THROW(RV3Exception, FormatWString(L"Error setting scheduler bin. Invalid priotity level (%d).", level),
                  "KVObjectScheduler");
    BinSlot& slot = m_bins[static_cast<size_t>(level)];
    if (slot.bin) RV3_THROW(RV3Exception, "Bin already defined.", "KVObjectScheduler");
    return slot;
}

template <class T>
void KVObjectScheduler<T>::SetFrameBin(int32_t level, uint32_t period) {
    BinSlot& slot = DefinableSlot(level);
    slot.bin = new KVObjectFrameBin(m_clock, this, level, period);
    slot.timed = false;
}

template <class T>
void KVObjectScheduler<T>::SetTimeBin(int32_t level, float period) {
    BinSlot& slot = DefinableSlot(level);
    slot.bin = new KVObjectTimeBin(m_clock, this, level, period);
    slot.timed = true;
}

// action is "add object to" or "remove object from", as the messages say.
template <class T>
typename KVObjectScheduler<T>::KVObjectBin& KVObjectScheduler<T>::BinFor(int32_t level, const wchar_t* action) {
    if (level < 0 || level >= kLevelCount)
        RV3_THROW(RV3Exception,
                  FormatWString(L"Cannot %s scheduler bin. Invalid priotity level (%d).", action, level),
                  "KVObjectScheduler");
    KVObjectBin* bin = m_bins[static_cast<size_t>(level)].bin;
    if (!bin)
        RV3_THROW(RV3Exception,
                  FormatWString(L"Cannot %s scheduler bin. Priotity bin not defined (%d).", action, level),
                  "KVObjectScheduler");
    return *bin;
}

template <class T>
void KVObjectScheduler<T>::Add(int32_t level, const ObjectRef& object) {
    BinFor(level, L"add object to").Add(object);
}

template <class T>
void KVObjectScheduler<T>::Remove(int32_t level, uint32_t id) {
    BinFor(level, L"remove object from").Remove(id);
}

template <class T>
void KVObjectScheduler<T>::Update() {
    for (BinSlot& slot : m_bins)
        if (slot.bin) slot.bin->Update();
}

template <class T>
void KVObjectScheduler<T>::Clear() {
    for (BinSlot& slot : m_bins)
        if (slot.bin) slot.bin->Clear();
}

template <class T>
void KVObjectScheduler<T>::StartPasses() {
    for (BinSlot& slot : m_bins)
        if (slot.bin) slot.bin->StartPass();
}

// The ID is checked before anything is linked: a refused object must not
// stay in the list, where it would fail every later pass once it died.
template <class T>
void KVObjectScheduler<T>::KVObjectBin::Add(const ObjectRef& object) {
    const uint32_t id = object->GetID();
    if (m_index.contains(id))
        RV3_THROW(RV3Exception, FormatWString(L"Error adding object to scheduler bin. ID already taken (%d).", id),
                  "KVObjectScheduler");
    Position position;
    if (m_passStart > object->GetClockStamp()) {
        // Reached in this pass unless no pass is running: then the next
        // pass starts with it.
        const bool reached = m_cursor != m_list.end();
        position = m_list.insert(m_list.end(), Entry{object, reached ? m_pass - 1 : m_pass});
        if (reached) ++m_remaining;
    } else {
        position = m_list.insert(m_list.begin(), Entry{object, m_pass});
    }
    m_index.emplace(id, position);
}

template <class T>
void KVObjectScheduler<T>::KVObjectBin::Drop(Position position, uint32_t id) {
    if (position == m_cursor) ++m_cursor;
    if (IsPending(*position)) --m_remaining;
    m_list.erase(position);
    m_index.erase(id);
}

template <class T>
void KVObjectScheduler<T>::KVObjectBin::Remove(uint32_t id) {
    const auto found = m_index.find(id);
    if (found == m_index.end()) return;
    if (found->second == m_list.end())
        RV3_THROW(RV3Exception, "Error removing object from scheduler bin. Object iterator in index is not valid.",
                  "KVObjectScheduler");
    Drop(found->second, id);
}

template <class T>
void KVObjectScheduler<T>::KVObjectBin::Update() {
    const uint32_t count = GetUpdateCount();
    for (uint32_t i = 0; i < count && m_cursor != m_list.end(); ++i) {
        Entry& entry = *m_cursor;
        if (!entry.object.IsValid()) {
            // The dead object's ID is unknown: find its index entry by position.
            const Position dead = m_cursor;
            for (auto it = m_index.begin(); it != m_index.end(); ++it)
                if (it->second == dead) {
                    m_index.erase(it);
                    break;
                }
            ++m_cursor;
            if (IsPending(*dead)) --m_remaining;
            m_list.erase(dead);
            RV3_THROW(RV3Exception, "Error updating scheduler objects. Object not valid.", "KVObjectScheduler");
        }
        T* object = entry.object.Get();
        if (KVSchedulerTraits<T>::IsFinished(*object)) {
            const auto callback = m_scheduler->GetDeleteCallback();
            if (!callback)
                RV3_THROW(RV3Exception, "Error deleting scheduler object. Delete callback not defined.",
                          "KVObjectScheduler");
            Drop(m_cursor, object->GetID());
            callback(m_scheduler->GetApp(), object);
        } else {
            // The cursor moves first: the think may take the object out of
            // this bin or move it to another.
            entry.pass = m_pass;
            --m_remaining;
            ++m_cursor;
            object->Think();
            object->StampTime();
        }
        ++m_updatedInPass;
    }
    if (m_cursor == m_list.end()) StartPass();
}

template <class T>
void KVObjectScheduler<T>::KVObjectBin::Clear() {
    m_list.clear();
    m_index.clear();
    StartPass();
}

template <class T>
void KVObjectScheduler<T>::KVObjectBin::StartPass() {
    m_cursor = m_list.begin();
    m_updatedInPass = 0;
    ++m_pass;
    m_remaining = static_cast<uint32_t>(m_list.size());
    m_passStart = KVScheduling::RealClock(m_clock);
}

// The original count, (size - handled) / (N - c), wrapped round when
// finished or removed objects had shrunk the list; the objects left in the
// pass cannot.
template <class T>
uint32_t KVObjectScheduler<T>::KVObjectFrameBin::GetUpdateCount() {
    if (m_frame + 1 < m_period) return this->GetRemaining() / (m_period - m_frame);
    return kAll;
}

template <class T>
void KVObjectScheduler<T>::KVObjectFrameBin::Update() {
    KVObjectBin::Update();
    m_frame = std::min(m_period - 1, m_frame + 1);
}

template <class T>
void KVObjectScheduler<T>::KVObjectFrameBin::StartPass() {
    KVObjectBin::StartPass();
    m_frame = 0;
}

template <class T>
uint32_t KVObjectScheduler<T>::KVObjectTimeBin::GetUpdateCount() {
    const double elapsed = KVScheduling::RealClock(this->m_clock) - this->GetPassStart();
    const float  frame = KVScheduling::RealFrameMs(this->m_clock) / 1000.0f;
    if (m_period <= elapsed + frame) return kAll;
    const float share = frame * static_cast<float>(this->GetRemaining()) / static_cast<float>(m_period - elapsed);
    return share > 0.0f ? static_cast<uint32_t>(std::ceil(share)) : 0;
}
