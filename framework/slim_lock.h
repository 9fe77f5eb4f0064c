// A lock and a condition variable over the system's own (SRWLOCK,
// CONDITION_VARIABLE), for threads that hand work to each other often. The
// C++ library's std::mutex and std::condition_variable come from
// winpthreads here, which waits on semaphores and events: under Wine every
// such wait and wake is a round trip to the wineserver, where the system's
// slim locks wait on the address (a futex). Shaped like the standard types,
// so std::lock_guard and std::unique_lock take the lock.
#pragma once

#include <windows.h>

#include <chrono>
#include <mutex>

class CSlimLock {
public:
    CSlimLock() = default;
    CSlimLock(const CSlimLock&) = delete;
    CSlimLock& operator=(const CSlimLock&) = delete;

    void lock() { ::AcquireSRWLockExclusive(&m_lock); }
    bool try_lock() { return ::TryAcquireSRWLockExclusive(&m_lock) != FALSE; }
    void unlock() { ::ReleaseSRWLockExclusive(&m_lock); }

private:
    friend class CConditionVariable;
    SRWLOCK m_lock = SRWLOCK_INIT;
};

class CConditionVariable {
public:
    CConditionVariable() = default;
    CConditionVariable(const CConditionVariable&) = delete;
    CConditionVariable& operator=(const CConditionVariable&) = delete;

    // Lets go of the lock until woken (or, rarely, without cause), then takes it again.
    void wait(std::unique_lock<CSlimLock>& lock) { Sleep(lock, INFINITE); }
    template <typename Ready>
    void wait(std::unique_lock<CSlimLock>& lock, Ready ready)
    {
        while (!ready())
            wait(lock);
    }
    // The same, for at most `limit`.
    template <typename Rep, typename Period>
    void wait_for(std::unique_lock<CSlimLock>& lock, const std::chrono::duration<Rep, Period>& limit)
    {
        Sleep(lock, static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(limit).count()));
    }
    void notify_one() { ::WakeConditionVariable(&m_variable); }
    void notify_all() { ::WakeAllConditionVariable(&m_variable); }

private:
    void Sleep(std::unique_lock<CSlimLock>& lock, DWORD milliseconds)
    {
        ::SleepConditionVariableSRW(&m_variable, &lock.mutex()->m_lock, milliseconds, 0);
    }

    CONDITION_VARIABLE m_variable = CONDITION_VARIABLE_INIT;
};
