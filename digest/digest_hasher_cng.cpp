// The hasher of the programs, through CNG (bcrypt.dll). Each algorithm's
// provider is opened once, for the whole process, and shared by every
// thread's hashes (CNG allows that); each hash object is the hasher's own.
#include "digest/digest_hasher.h"

#include "formats/platform.h"
#include "framework/exceptions.h"

#include <windows.h>

#include <bcrypt.h>

#include <mutex>

namespace {

constexpr NTSTATUS kNoMemory = static_cast<NTSTATUS>(0xC0000017L); // STATUS_NO_MEMORY

const wchar_t* AlgorithmId(digests::Algorithm algorithm)
{
    switch (algorithm) {
    case digests::Algorithm::Md5:
        return BCRYPT_MD5_ALGORITHM;
    case digests::Algorithm::Sha1:
        return BCRYPT_SHA1_ALGORITHM;
    case digests::Algorithm::Sha384:
        return BCRYPT_SHA384_ALGORITHM;
    case digests::Algorithm::Sha512:
        return BCRYPT_SHA512_ALGORITHM;
    case digests::Algorithm::Sha256:
        break;
    }
    return BCRYPT_SHA256_ALGORITHM;
}

// What CNG's failure `status` is told as: out of memory, or the system's
// reason at bcrypt.dll.
[[noreturn]] void RaiseFailure(NTSTATUS status)
{
    if (status == kNoMemory)
        RaiseOutOfMemory();
    using ToWin32 = ULONG(WINAPI*)(NTSTATUS);
    const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
    const auto toWin32 = ntdll ? reinterpret_cast<ToWin32>(reinterpret_cast<void*>(::GetProcAddress(ntdll, "RtlNtStatusToDosError")))
                               : nullptr;
    AfxThrowOsFileError(toWin32 ? static_cast<LONG>(toWin32(status)) : -1, L"bcrypt.dll");
}

void Check(NTSTATUS status)
{
    if (!BCRYPT_SUCCESS(status))
        RaiseFailure(status);
}

// The algorithms' providers, opened when first asked for and kept until the
// process ends (closing them at exit would race the last workers).
BCRYPT_ALG_HANDLE Provider(digests::Algorithm algorithm)
{
    static std::mutex lock;
    static BCRYPT_ALG_HANDLE providers[5] = {};
    const std::lock_guard<std::mutex> hold(lock);
    BCRYPT_ALG_HANDLE& provider = providers[static_cast<size_t>(algorithm)];
    if (provider == nullptr)
        Check(::BCryptOpenAlgorithmProvider(&provider, AlgorithmId(algorithm), nullptr, 0));
    return provider;
}

} // namespace

struct DigestHasher::State {
    ~State()
    {
        if (hash != nullptr)
            ::BCryptDestroyHash(hash);
    }
    BCRYPT_HASH_HANDLE hash = nullptr;
};

DigestHasher::DigestHasher(digests::Algorithm algorithm) : m_algorithm(algorithm)
{
    try {
        m_state = std::make_unique<State>();
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
    // No object buffer of ours: CNG keeps the hash's state itself.
    Check(::BCryptCreateHash(Provider(algorithm), &m_state->hash, nullptr, 0, nullptr, 0, 0));
}

DigestHasher::~DigestHasher() = default;

void DigestHasher::Update(const unsigned char* data, size_t length)
{
    // CNG takes at most 4 GiB - 1 a call.
    constexpr size_t kMostPerCall = 1u << 30;
    while (length > 0) {
        const size_t now = length < kMostPerCall ? length : kMostPerCall;
        Check(::BCryptHashData(m_state->hash, const_cast<PUCHAR>(data), static_cast<ULONG>(now), 0));
        data += now;
        length -= now;
    }
}

digests::Digest DigestHasher::Finish()
{
    digests::Digest digest;
    digest.algorithm = m_algorithm;
    Check(::BCryptFinishHash(m_state->hash, digest.bytes.data(), static_cast<ULONG>(digest.Size()), 0));
    return digest;
}
