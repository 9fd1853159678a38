#include "rv3/xml/RV3XMLName.h"

#include <mutex>
#include <unordered_map>
#include <utility>

namespace {

// Bounds of the lasting names: far more than the names a program's own
// files use, few enough that hostile documents cannot fill memory with them.
constexpr std::size_t kMaxLastingNames = 4096;
constexpr std::size_t kMaxLastingLength = 64;
constexpr std::size_t kMetSlots = 256;

}  // namespace

RV3XMLName::RV3XMLName(std::wstring text) {
    if (!text.empty()) shared = new Shared{{1}, std::move(text), false};
}

RV3XMLName RV3XMLName::Lasting(std::wstring_view text) {
    if (text.empty()) return RV3XMLName();
    if (text.size() > kMaxLastingLength) return RV3XMLName(std::wstring(text));
    struct Table {
        std::mutex                                   lock;
        std::unordered_map<std::wstring_view, Shared*> names;
    };
    // Never destroyed: names may still be made while static objects are
    // destroyed at exit.
    static Table* table = new Table;
    // Each thread remembers lasting names it met, one per slot, so that the
    // common case takes no lock. Plain pointers: the slots need no
    // destruction, so names made while the program or a thread ends are safe.
    thread_local Shared* met[kMetSlots];
    std::size_t hash = 14695981039346656037ull;
    for (const wchar_t c : text) hash = (hash ^ static_cast<std::size_t>(c)) * 1099511628211ull;
    Shared*& slot = met[hash % kMetSlots];
    RV3XMLName name;
    if (slot && slot->text == text) {
        name.shared = slot;
        return name;
    }
    {
        std::lock_guard<std::mutex> hold(table->lock);
        if (const auto found = table->names.find(text); found != table->names.end()) {
            name.shared = found->second;
        } else {
            if (table->names.size() >= kMaxLastingNames) return RV3XMLName(std::wstring(text));
            name.shared = new Shared{{1}, std::wstring(text), true};
            table->names.emplace(name.shared->text, name.shared);
        }
    }
    slot = name.shared;
    return name;
}

const std::wstring& RV3XMLName::EmptyText() noexcept {
    static const std::wstring empty;
    return empty;
}

void RV3XMLName::Release() noexcept {
    if (shared && !shared->lasting && shared->holders.fetch_sub(1, std::memory_order_acq_rel) == 1) delete shared;
    shared = nullptr;
}
