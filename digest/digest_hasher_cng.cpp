// The hasher of the programs, through CNG (bcrypt.dll). The library is
// loaded from the system folder when the first digest is asked for, not at
// the program's start: a run that takes no digest does not pay for it (the
// console tool imports kernel32 and msvcrt alone). Each algorithm's provider
// is opened once, for the whole process, and shared by every thread's
// hashes (CNG allows that); each hash object is the hasher's own.
#include "digest/digest_hasher.h"

#include "formats/platform.h"
#include "framework/exceptions.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <iterator>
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

// CNG's functions, from bcrypt.dll in the system folder (a full path: never
// a copy that lies beside the program or in the current folder).
struct Cng {
    decltype(&::BCryptOpenAlgorithmProvider) openAlgorithmProvider = nullptr;
    decltype(&::BCryptCreateHash) createHash = nullptr;
    decltype(&::BCryptHashData) hashData = nullptr;
    decltype(&::BCryptFinishHash) finishHash = nullptr;
    decltype(&::BCryptDestroyHash) destroyHash = nullptr;
    LONG loadError = 0; // the system's error when the library or a function could not be had
};

template <typename Function>
void Resolve(HMODULE library, const char* name, Function& function, LONG& loadError)
{
    function = reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(library, name)));
    if (function == nullptr && loadError == 0)
        loadError = static_cast<LONG>(::GetLastError());
}

// Loaded once, when first asked for, and kept until the process ends.
const Cng& LoadCng()
{
    static const Cng cng = [] {
        Cng loaded;
        wchar_t path[MAX_PATH];
        const UINT length = ::GetSystemDirectoryW(path, MAX_PATH);
        constexpr wchar_t kName[] = L"\\bcrypt.dll";
        if (length == 0 || length + std::size(kName) > MAX_PATH) {
            loaded.loadError = ERROR_FILENAME_EXCED_RANGE;
            return loaded;
        }
        std::copy(std::begin(kName), std::end(kName), path + length);
        const HMODULE library = ::LoadLibraryW(path);
        if (library == nullptr) {
            loaded.loadError = static_cast<LONG>(::GetLastError());
            return loaded;
        }
        Resolve(library, "BCryptOpenAlgorithmProvider", loaded.openAlgorithmProvider, loaded.loadError);
        Resolve(library, "BCryptCreateHash", loaded.createHash, loaded.loadError);
        Resolve(library, "BCryptHashData", loaded.hashData, loaded.loadError);
        Resolve(library, "BCryptFinishHash", loaded.finishHash, loaded.loadError);
        Resolve(library, "BCryptDestroyHash", loaded.destroyHash, loaded.loadError);
        return loaded;
    }();
    if (cng.loadError != 0)
        AfxThrowOsFileError(cng.loadError, L"bcrypt.dll");
    return cng;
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
        Check(LoadCng().openAlgorithmProvider(&provider, AlgorithmId(algorithm), nullptr, 0));
    return provider;
}

} // namespace

struct DigestHasher::State {
    ~State()
    {
        if (hash != nullptr)
            LoadCng().destroyHash(hash);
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
    Check(LoadCng().createHash(Provider(algorithm), &m_state->hash, nullptr, 0, nullptr, 0, 0));
}

DigestHasher::~DigestHasher() = default;

void DigestHasher::Update(const unsigned char* data, size_t length)
{
    // CNG takes at most 4 GiB - 1 a call.
    constexpr size_t kMostPerCall = 1u << 30;
    while (length > 0) {
        const size_t now = length < kMostPerCall ? length : kMostPerCall;
        Check(LoadCng().hashData(m_state->hash, const_cast<PUCHAR>(data), static_cast<ULONG>(now), 0));
        data += now;
        length -= now;
    }
}

digests::Digest DigestHasher::Finish()
{
    digests::Digest digest;
    digest.algorithm = m_algorithm;
    Check(LoadCng().finishHash(m_state->hash, digest.bytes.data(), static_cast<ULONG>(digest.Size()), 0));
    return digest;
}
