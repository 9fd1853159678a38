#pragma once
// The record of calls made on a gfx9 device and its resources: one entry per
// call with its sequence number, method, arguments as text and result. Tests
// count and filter entries, take a mark and look at what came after it, or
// compare the text form ("SetRenderState(ZENABLE, 1) = 0") with a golden
// file. The log keeps the newest entries only, so a long headless run does
// not grow without bound; sequence numbers keep counting. A device hands its
// arguments over as ArgTexts, which the log turns into text only while it
// records: a device whose log is off formats nothing.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/gfx9/Gfx9Types.h"

namespace gfx9 {

struct CallRecord {
    uint64_t seq = 0;
    std::string method;
    std::vector<std::string> args;
    HRESULT hr = D3D_OK;
};

// A call's arguments as the log would write them, made only when asked for.
// It refers to what makes them (a callable answering the texts, or texts
// already made), which must outlive it: pass it down a call, never keep it.
class ArgTexts {
public:
    // No arguments.
    ArgTexts() = default;
    // Both implicit, so that a call hands its lambda or its texts over as they are.
    template <class Make>
        requires std::is_invocable_r_v<std::vector<std::string>, const Make&>
    ArgTexts(const Make& make)
        : source_(&make), make_([](const void* source) { return (*static_cast<const Make*>(source))(); }) {}
    ArgTexts(const std::vector<std::string>& texts)
        : source_(&texts),
          make_([](const void* source) { return *static_cast<const std::vector<std::string>*>(source); }) {}

    // The texts, made now.
    std::vector<std::string> Make() const { return make_ ? make_(source_) : std::vector<std::string>{}; }

private:
    const void* source_ = nullptr;
    std::vector<std::string> (*make_)(const void*) = nullptr;
};

class CallLog {
public:
    // Appends an entry.
    void Add(std::string method, std::vector<std::string> args, HRESULT hr);
    // Appends an entry, its arguments turned into text only when it is kept.
    void Note(std::string_view method, const ArgTexts& args, HRESULT hr);
    // Whether an entry added now is kept (on, and room for at least one).
    bool Recording() const { return enabled_ && capacity_ != 0; }

    // The sequence number the next entry will take; pass it to Since.
    uint64_t Mark() const { return nextSeq_; }
    // Entries made at or after the mark, oldest first.
    std::vector<CallRecord> Since(uint64_t mark) const;
    // Entries of one method, oldest first.
    std::vector<CallRecord> Find(std::string_view method) const;
    // Number of entries of one method.
    std::size_t Count(std::string_view method) const;
    // Every entry kept, oldest first.
    const std::deque<CallRecord>& Records() const { return records_; }

    // The text form of every entry kept, one line each.
    std::string Text() const;
    // The text form of the entries made at or after the mark.
    std::string TextSince(uint64_t mark) const;
    // One entry as text: method(arg, arg) = result; results print as 0, 1
    // or the code's name, other values in hexadecimal.
    static std::string Line(const CallRecord& record);

    // Forgets every entry (sequence numbers keep counting).
    void Clear() { records_.clear(); }
    // Turns recording on or off (on at first).
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    bool Enabled() const { return enabled_; }
    // Number of newest entries kept (65536 at first).
    void SetCapacity(std::size_t capacity);

private:
    std::deque<CallRecord> records_;
    uint64_t nextSeq_ = 1;
    std::size_t capacity_ = 65536;
    bool enabled_ = true;
};

}  // namespace gfx9
