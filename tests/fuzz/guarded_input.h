// Places an input at the very end of readable memory: the page after its
// last byte is a no-access page, so that a read past the end faults at once
// instead of passing unnoticed.
#pragma once

#include <windows.h>

#include <cstddef>
#include <string>

class GuardedInput {
public:
    GuardedInput() = default;
    ~GuardedInput();
    GuardedInput(const GuardedInput&) = delete;
    GuardedInput& operator=(const GuardedInput&) = delete;

    // Copies `bytes` so that they end where the no-access page begins; the
    // copy stays valid until the next call.
    const void* Place(const std::string& bytes);

private:
    void Reserve(size_t readable);

    BYTE* m_base = nullptr;
    size_t m_readable = 0; // bytes before the no-access page
};
