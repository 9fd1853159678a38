#pragma once
// Carries a text that is either lent by its holder or handed over with the
// carrier. XML data nodes answer GetString with one: character data lends its
// own text (no copy), typed values hand over a text made for the call.
// Moving a carrier passes the ownership on, so exactly one carrier deletes an
// owned text.

#include <string>
#include <utility>

class RV3StringRef {
public:
    // Lends the shared empty text.
    RV3StringRef() : text(const_cast<std::wstring*>(&EmptyText())), owned(false) {}
    // Lends text; it must outlive the carrier and stay unchanged meanwhile.
    explicit RV3StringRef(const std::wstring& lent) : text(const_cast<std::wstring*>(&lent)), owned(false) {}
    // Takes text over; it is deleted with the carrier.
    explicit RV3StringRef(std::wstring&& made) : text(new std::wstring(std::move(made))), owned(true) {}
    RV3StringRef(RV3StringRef&& other) noexcept : text(other.text), owned(other.owned) { other.owned = false; }
    RV3StringRef& operator=(RV3StringRef&& other) noexcept {
        if (this != &other) {
            Release();
            text = other.text;
            owned = other.owned;
            other.owned = false;
        }
        return *this;
    }
    RV3StringRef(const RV3StringRef&) = delete;
    RV3StringRef& operator=(const RV3StringRef&) = delete;
    ~RV3StringRef() { Release(); }

    // The text carried.
    const std::wstring& Get() const { return *text; }
    const std::wstring& operator*() const { return *text; }
    const std::wstring* operator->() const { return text; }
    // True when the carrier deletes the text.
    bool IsOwned() const { return owned; }

private:
    static const std::wstring& EmptyText() {
        static const std::wstring empty;
        return empty;
    }
    void Release() {
        if (owned) delete text;
        owned = false;
    }

    std::wstring* text;  // never null
    bool          owned;
};
