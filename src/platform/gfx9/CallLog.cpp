#include "platform/gfx9/CallLog.h"

#include <algorithm>
#include <cstdio>

namespace gfx9 {

void CallLog::Add(std::string method, std::vector<std::string> args, HRESULT hr) {
    const uint64_t seq = nextSeq_++;
    if (!enabled_ || capacity_ == 0) return;
    records_.push_back(CallRecord{seq, std::move(method), std::move(args), hr});
    while (records_.size() > capacity_) records_.pop_front();
}

void CallLog::Note(std::string_view method, const ArgTexts& args, HRESULT hr) {
    if (!Recording()) {
        ++nextSeq_;
        return;
    }
    Add(std::string(method), args.Make(), hr);
}

std::vector<CallRecord> CallLog::Since(uint64_t mark) const {
    std::vector<CallRecord> out;
    for (const CallRecord& record : records_)
        if (record.seq >= mark) out.push_back(record);
    return out;
}

std::vector<CallRecord> CallLog::Find(std::string_view method) const {
    std::vector<CallRecord> out;
    for (const CallRecord& record : records_)
        if (record.method == method) out.push_back(record);
    return out;
}

std::size_t CallLog::Count(std::string_view method) const {
    return static_cast<std::size_t>(std::count_if(records_.begin(), records_.end(),
                                                  [&](const CallRecord& r) { return r.method == method; }));
}

std::string CallLog::Line(const CallRecord& record) {
    std::string line = record.method + "(";
    for (std::size_t i = 0; i < record.args.size(); ++i) {
        if (i) line += ", ";
        line += record.args[i];
    }
    line += ") = ";
    // Success codes read best as numbers, failures by their names.
    if (record.hr == D3D_OK || record.hr == S_FALSE) {
        line += std::to_string(record.hr);
    } else if (const char* name = ResultCodeName(record.hr)) {
        line += name;
    } else {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%08X", static_cast<uint32_t>(record.hr));
        line += hex;
    }
    return line;
}

std::string CallLog::Text() const { return TextSince(0); }

std::string CallLog::TextSince(uint64_t mark) const {
    std::string text;
    for (const CallRecord& record : records_)
        if (record.seq >= mark) text += Line(record) + "\n";
    return text;
}

void CallLog::SetCapacity(std::size_t capacity) {
    capacity_ = capacity;
    while (records_.size() > capacity_) records_.pop_front();
}

}  // namespace gfx9
