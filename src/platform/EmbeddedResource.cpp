/*
 * Looks a resource up among the overrides first, then by linear search in the table the program
 * registered. Overrides live in a map guarded by a mutex; the table is a bare pointer and count,
 * set by the registration constructor and read without a lock. The spans handed out point into
 * either storage and copy nothing.
 */
#include "platform/EmbeddedResource.h"

#include <cstddef>
#include <map>
#include <mutex>
#include <utility>

#include "platform/EmbeddedResourceTable.h"

namespace plat {
namespace {

struct Overrides {
    std::mutex mutex;
    // nullopt marks a resource made missing.
    std::map<std::pair<std::string, std::string>, std::optional<std::vector<uint8_t>>> entries;
};

Overrides& TestOverrides() {
    static Overrides overrides;
    return overrides;
}

struct Table {
    const detail::EmbeddedResourceEntry* entries = nullptr;
    std::size_t                          count = 0;
};

// A function's static, so registrations made while other files' statics are
// constructed find it ready.
Table& ProgramTable() {
    static Table table;
    return table;
}

}  // namespace

namespace detail {

EmbeddedResourceRegistration::EmbeddedResourceRegistration(const EmbeddedResourceEntry* entries, std::size_t count) {
    // The array itself is not copied, so it must stay alive for as long as lookups may run.
    ProgramTable() = {entries, count};
}

}  // namespace detail

std::optional<std::span<const uint8_t>> FindEmbeddedResource(const std::string& name, const std::string& type) {
    {
        Overrides& o = TestOverrides();
        std::lock_guard lock(o.mutex);
        const auto found = o.entries.find({name, type});
        if (found != o.entries.end()) {
            // An entry made missing ends the search here, hiding a built-in resource of the same
            // name and type.
            if (!found->second) return std::nullopt;
            // The span outlives the lock. Map nodes do not move, so adding other overrides leaves
            // it valid, but clearing the overrides ends it as replacing this entry does.
            return std::span<const uint8_t>(found->second->data(), found->second->size());
        }
    }
    const Table& table = ProgramTable();
    for (std::size_t i = 0; i < table.count; ++i) {
        const detail::EmbeddedResourceEntry& entry = table.entries[i];
        if (name == entry.name && type == entry.type) return std::span<const uint8_t>(entry.data, entry.size);
    }
    return std::nullopt;
}

void OverrideEmbeddedResource(const std::string& name, const std::string& type,
                              std::optional<std::vector<uint8_t>> bytes) {
    Overrides& o = TestOverrides();
    std::lock_guard lock(o.mutex);
    o.entries[{name, type}] = std::move(bytes);
}

void ClearEmbeddedResourceOverrides() {
    Overrides& o = TestOverrides();
    std::lock_guard lock(o.mutex);
    o.entries.clear();
}

}  // namespace plat
