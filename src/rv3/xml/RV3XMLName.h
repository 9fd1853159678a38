#pragma once
// An element or attribute name that every tree carrying it can share: the
// readers give all elements and attributes of a document that have the same
// name one text, so a million "unit" elements hold one string between them.
// The text never changes once made; copies share it and count their holders
// on any thread.
//
// Counting is a locked instruction per copy and per release, which made
// copying or deleting a large document spend a fifth of its time on the
// counts. The names a program uses are few, so Lasting names are made once
// for the life of the program and copied without counting; a bounded table
// holds them, so that documents full of distinct names (saved games come
// from other players) cannot make it grow without limit: past the bound,
// names are counted again.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

class RV3XMLName {
public:
    // The empty name.
    RV3XMLName() noexcept = default;
    // A name of its own holding text.
    explicit RV3XMLName(std::wstring text);
    RV3XMLName(const RV3XMLName& other) noexcept : shared(other.shared) {
        if (shared && !shared->lasting) shared->holders.fetch_add(1, std::memory_order_relaxed);
    }
    RV3XMLName(RV3XMLName&& other) noexcept : shared(other.shared) { other.shared = nullptr; }
    RV3XMLName& operator=(const RV3XMLName& other) noexcept {
        Shared* const incoming = other.shared;  // other may be this name
        if (incoming && !incoming->lasting) incoming->holders.fetch_add(1, std::memory_order_relaxed);
        if (shared && !shared->lasting) Release();
        shared = incoming;
        return *this;
    }
    RV3XMLName& operator=(RV3XMLName&& other) noexcept {
        if (this != &other) {
            if (shared && !shared->lasting) Release();
            shared       = other.shared;
            other.shared = nullptr;
        }
        return *this;
    }
    ~RV3XMLName() {
        if (shared && !shared->lasting) Release();
    }

    // The name holding text that the whole program shares, kept until the
    // program ends; a name of its own when text is long or the table is full.
    static RV3XMLName Lasting(std::wstring_view text);

    // True for a name made by Lasting and kept in its table.
    bool IsLasting() const noexcept { return shared && shared->lasting; }
    // The text of the name.
    const std::wstring& Get() const noexcept { return shared ? shared->text : EmptyText(); }

private:
    struct Shared {
        std::atomic<std::uint32_t> holders;
        std::wstring               text;
        bool                       lasting;  // never counted nor deleted
    };
    static const std::wstring& EmptyText() noexcept;
    void Release() noexcept;

    Shared* shared = nullptr;  // null for the empty name
};
