#pragma once
// Owning handles for gfx9 objects: Ref<T> owns one caller reference (it is
// released when the handle goes), Held<T> owns one backend hold (a device's
// binding of an object). Both may be empty.

#include <utility>

namespace gfx9 {

template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already owns (a Create* result).
    explicit Ref(T* adopted) : ptr_(adopted) {}
    Ref(const Ref& other) : ptr_(other.ptr_) {
        if (ptr_) ptr_->AddRef();
    }
    Ref(Ref&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~Ref() { Reset(); }

    // A new reference to an object someone else owns.
    static Ref Share(T* object) {
        if (object) object->AddRef();
        return Ref(object);
    }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    T& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // Releases the reference held, if any.
    void Reset() {
        if (ptr_) std::exchange(ptr_, nullptr)->Release();
    }
    // Empties the handle and gives the address a Create* call writes into.
    T** Receive() {
        Reset();
        return &ptr_;
    }
    // Hands the reference to the caller, leaving the handle empty.
    T* Detach() { return std::exchange(ptr_, nullptr); }

private:
    T* ptr_ = nullptr;
};

template <class T>
class Held {
public:
    Held() = default;
    explicit Held(T* object) : ptr_(object) {
        if (ptr_) ptr_->Hold();
    }
    Held(const Held& other) : Held(other.ptr_) {}
    Held(Held&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    Held& operator=(Held other) noexcept {
        std::swap(ptr_, other.ptr_);
        return *this;
    }
    ~Held() { Reset(); }

    T* Get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // Gives up the hold, if any.
    void Reset() {
        if (ptr_) std::exchange(ptr_, nullptr)->Unhold();
    }

private:
    T* ptr_ = nullptr;
};

}  // namespace gfx9
