#pragma once
// Gives a process-wide value (a switch, a tuning constant) another value for
// a test and puts the old one back afterwards, so that tests that change it
// do not reach into the ones that run after them.

template <class T>
class ScopedValue {
public:
    ScopedValue(T& target, T value) : m_target(target), m_saved(target) { target = value; }
    ~ScopedValue() { m_target = m_saved; }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& m_target;
    T  m_saved;
};
