#pragma once
// Carries a text that is either lent by its holder or handed over with the
// carrier. XML data nodes answer GetString with one: character data lends its
// own text (no copy), typed values hand over a text made for the call.
// The text is seen through a view of UTF-16 code units because character data
// keeps its text in the document's own storage, not in a std::wstring.
// Moving a carrier passes the ownership on, so exactly one carrier deletes an
// owned text.

#include <memory>
#include <string>
#include <string_view>

class RV3StringRef {
public:
    // Lends the empty text.
    RV3StringRef() = default;
    // Lends text; it must outlive the carrier and stay unchanged meanwhile.
    explicit RV3StringRef(std::wstring_view lent) : text(lent) {}
    explicit RV3StringRef(const wchar_t* lent) : text(lent) {}
    // Takes text over; it is deleted with the carrier.
    explicit RV3StringRef(std::wstring&& made) : owned(new std::wstring(std::move(made))), text(*owned) {}
    RV3StringRef(RV3StringRef&& other) noexcept : owned(std::move(other.owned)), text(other.text) {
        other.text = {};
    }
    RV3StringRef& operator=(RV3StringRef&& other) noexcept {
        if (this != &other) {
            owned = std::move(other.owned);
            text = other.text;
            other.text = {};
        }
        return *this;
    }
    RV3StringRef(const RV3StringRef&) = delete;
    RV3StringRef& operator=(const RV3StringRef&) = delete;
    ~RV3StringRef() = default;

    // The text carried.
    std::wstring_view Get() const { return text; }
    std::wstring_view operator*() const { return text; }
    const std::wstring_view* operator->() const { return &text; }
    // True when the carrier deletes the text.
    bool IsOwned() const { return owned != nullptr; }

private:
    std::unique_ptr<std::wstring> owned;  // null when lent
    std::wstring_view             text;
};
