#include "release/signed_list.h"

#include "archive/member_check.h"
#include "formats/case_fold.h"
#include "formats/openpgp_cleartext.h"
#include "framework/long_path.h"
#include "framework/message_text.h"
#include "manifest/folder_scan.h"
#include "manifest/small_file.h"
#include "release/archive_files.h"
#include "release/trusted_keys.h"
#include "res/resource.h"

#include <windows.h>

#include <cwchar>

namespace {

// Lists, signatures and keys are small; a larger file is none of them.
constexpr uint64_t kSignedFileLimit = 64 * 1024 * 1024;
// Key files beside a list, looked at only to offer the key that signed it.
constexpr size_t kKeyFilesLooked = 32;

struct FoundSignature {
    CString path; // as shown
    std::string bytes;
};

// Reads a file whole; raises CFileException* when it cannot be read.
std::string ReadWhole(const CString& path)
{
    std::string bytes;
    CFileException openError;
    const SmallFileRead read = ReadSmallFile(path, kSignedFileLimit, openError, [&bytes](const unsigned char* data, size_t count) {
        bytes.assign(reinterpret_cast<const char*>(data), count);
    });
    if (read == SmallFileRead::Unopened)
        AfxThrowFileException(openError.m_cause, openError.m_lOsError, openError.m_strFileName);
    if (read == SmallFileRead::TooLarge)
        AfxThrowFileException(CFileException::badSeek, ERROR_FILE_TOO_LARGE, path);
    return bytes;
}

// The names a signature of `list` goes by, in the order they are looked
// for; `*` stands for LIST.<anything>.sig.
bool IsSignatureName(const std::wstring& listName, const std::wstring& name, int& order)
{
    const std::wstring folded = CaseFolded(name.c_str());
    const std::wstring list = CaseFolded(listName.c_str());
    const wchar_t* const exact[] = {L".ASC", L".SIG", L".MINISIG"};
    for (int i = 0; i < 3; ++i)
        if (folded == list + exact[i]) {
            order = i;
            return true;
        }
    order = 3;
    return folded.size() > list.size() + 5 && folded.compare(0, list.size() + 1, list + L".") == 0 &&
           folded.compare(folded.size() - 4, 4, L".SIG") == 0;
}

// The signatures beside a list on disk, in the order of their names'
// kinds, then as the folder lists them.
std::vector<FoundSignature> SignaturesBeside(const CString& listPath)
{
    CString folder, name;
    SplitFilePath(listPath, folder, name);
    // A signature is named as the list is: its folder as given.
    const std::wstring& given = listPath.Str();
    const size_t slash = given.find_last_of(L"\\/");
    const CString prefix = slash == std::wstring::npos ? CString() : CString(given.c_str(), slash + 1);
    std::vector<std::pair<int, CString>> found;
    ForEachFolderEntry(folder, PathReach::AnyLength, [&](const WIN32_FIND_DATAW& entry) {
        int order = 0;
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && IsSignatureName(name.Str(), entry.cFileName, order))
            found.emplace_back(order, prefix + entry.cFileName);
    });
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<FoundSignature> signatures;
    for (const auto& [order, path] : found)
        signatures.push_back({path, ReadWhole(path)});
    return signatures;
}

// A member's bytes; false when the member cannot be read out whole.
bool ReadMemberBytes(ByteSource& source, const ZipMember& member, std::string& bytes)
{
    if (member.size >= kSignedFileLimit)
        return false;
    const MemberCheck check = ReadMember(source, member, [&bytes](const unsigned char* piece, size_t count) {
        bytes.append(reinterpret_cast<const char*>(piece), count);
    });
    return check.state == MemberState::Intact;
}

// In a release ZIP: the manifest's bytes and the signature members beside it.
bool ReadArchiveList(ReleaseManifest& release, std::string& list, std::vector<FoundSignature>& signatures,
                     const CString& archive, ManifestProblem& problem)
{
    const ArchiveManifestPlace place = FindArchiveManifest(release.Directory());
    if (!place.manifest || !ReadMemberBytes(release.Source(), *place.manifest, list)) {
        problem = TextProblem(archive, IDS_SIGNATURE_MEMBER_UNREADABLE, {release.Path()});
        return false;
    }
    const std::wstring folder = release.FolderInArchive();
    std::vector<std::pair<int, const ZipMember*>> found;
    for (const ZipMember& member : release.Directory().members) {
        int order = 0;
        if (!member.directory && member.name.size() > folder.size() && member.name.compare(0, folder.size(), folder) == 0 &&
            member.name.find(L'/', folder.size()) == std::wstring::npos &&
            IsSignatureName(L"filecrc.txt", member.name.substr(folder.size()), order))
            found.emplace_back(order, &member);
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [order, member] : found) {
        FoundSignature signature{MemberPath(archive, member->name), {}};
        if (!ReadMemberBytes(release.Source(), *member, signature.bytes)) {
            problem = TextProblem(archive, IDS_SIGNATURE_MEMBER_UNREADABLE, {signature.path});
            return false;
        }
        signatures.push_back(std::move(signature));
    }
    return true;
}

// The keys that count: those given, then those the user trusts. False,
// with `problem`, when a given file holds no key.
bool KeysThatCount(const SignatureRequest& request, std::vector<PublicKey>& keys, ManifestProblem& problem)
{
    for (const CString& file : request.keyFiles) {
        PublicKey key;
        CString reason;
        if (!ReadPublicKey(ReadWhole(file), key, reason)) {
            problem = TextProblem(file, IDS_KEY_UNREADABLE, {file, reason});
            return false;
        }
        keys.push_back(std::move(key));
    }
    if (request.trustedKeys)
        for (TrustedKey& trusted : ReadTrustedKeys())
            keys.push_back(std::move(trusted.key));
    return true;
}

ManifestProblem RefusalOf(const CString& listPath, const SignatureVerdict& verdict)
{
    if (verdict.status == SignatureStatus::Untrusted)
        return TextProblem(listPath, IDS_SIGNATURE_UNTRUSTED, {verdict.file, verdict.reason});
    return TextProblem(listPath, IDS_SIGNATURE_INVALID, {verdict.file, verdict.reason});
}

// Whether a file by this name may hold a public key: as publishers name
// them (minisign.pub, cosign.pub, KEYS, release-key.asc, key.gpg, .pem).
bool MayBeKeyName(const std::wstring& name)
{
    const std::wstring folded = CaseFolded(name.c_str());
    if (folded == L"KEYS")
        return true;
    for (const wchar_t* end : {L".PUB", L".ASC", L".GPG", L".KEY", L".PEM"}) {
        const size_t length = std::wcslen(end);
        if (folded.size() > length && folded.compare(folded.size() - length, length, end) == 0)
            return true;
    }
    return false;
}

// The key files beside a list on disk, as many as are looked at.
std::vector<std::string> KeyFilesBeside(const CString& listPath)
{
    CString folder, name;
    SplitFilePath(listPath, folder, name);
    std::vector<CString> paths;
    ForEachFolderEntry(folder, PathReach::AnyLength, [&](const WIN32_FIND_DATAW& entry) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && entry.nFileSizeHigh == 0 &&
            entry.nFileSizeLow < kKeyFileLimit && MayBeKeyName(entry.cFileName) && paths.size() < kKeyFilesLooked)
            paths.push_back(folder + L"\\" + entry.cFileName);
    });
    std::vector<std::string> keys;
    for (const CString& path : paths) {
        try {
            keys.push_back(ReadWhole(path));
        } catch (CException* error) { // one that cannot be read is passed over
            error->Delete();
        }
    }
    return keys;
}

// In a release ZIP: the key files beside its filecrc.txt.
std::vector<std::string> KeyMembersBeside(ReleaseManifest& release)
{
    const std::wstring folder = release.FolderInArchive();
    std::vector<std::string> keys;
    for (const ZipMember& member : release.Directory().members) {
        std::string bytes;
        if (!member.directory && member.size < kKeyFileLimit && member.name.size() > folder.size() &&
            member.name.compare(0, folder.size(), folder) == 0 && member.name.find(L'/', folder.size()) == std::wstring::npos &&
            MayBeKeyName(member.name.substr(folder.size())) && keys.size() < kKeyFilesLooked &&
            ReadMemberBytes(release.Source(), member, bytes))
            keys.push_back(std::move(bytes));
    }
    return keys;
}

// For a signature made by a key that does not count: the key that made it,
// where it lies beside the list (what the signature made of that key alone
// says), offered to the user; it counts only once the user trusts it.
void OfferSigningKey(SignatureVerdict& verdict, const std::string& list, const FoundSignature& signature,
                     const std::vector<std::string>& keyFiles)
{
    for (const std::string& bytes : keyFiles) {
        PublicKey key;
        CString reason;
        if (ReadPublicKey(bytes, key, reason) &&
            CheckListSignature(list, signature.bytes, signature.path, {key}).status == SignatureStatus::Valid) {
            verdict.signingKey = bytes;
            return;
        }
    }
}

} // namespace

bool CheckSignatureOfList(ReleaseManifest& release, const CString& path, const SignatureRequest& request,
                          SignatureVerdict& verdict, ManifestProblem& problem)
{
    verdict = SignatureVerdict();
    const CString& listPath = release.Path();
    try {
        std::string list;
        std::vector<FoundSignature> signatures;
        if (release.GetKind() == ReleaseManifest::Kind::Archive) {
            if (!ReadArchiveList(release, list, signatures, path, problem))
                return false;
        } else {
            list = ReadWhole(listPath);
        }
        if (request.signatureFile)
            signatures.assign(1, {*request.signatureFile, ReadWhole(*request.signatureFile)});
        else if (release.GetKind() != ReleaseManifest::Kind::Archive)
            signatures = SignaturesBeside(listPath);
        // A cleartext-signed list is its own signature, first of all.
        if (openpgp::LooksLikeCleartext(list))
            signatures.insert(signatures.begin(), {listPath, list});
        std::vector<PublicKey> keys;
        if (!KeysThatCount(request, keys, problem))
            return false;
        if (signatures.empty()) {
            if (!request.required)
                return true;
            problem = TextProblem(listPath, IDS_SIGNATURE_REQUIRED, {listPath});
            return false;
        }
        // Each signature found must hold; the first that does not refuses the list.
        for (const FoundSignature& signature : signatures) {
            verdict = CheckListSignature(list, signature.bytes, signature.path, keys);
            if (verdict.status == SignatureStatus::Valid)
                continue;
            if (verdict.status == SignatureStatus::Untrusted && verdict.signingKey.empty())
                OfferSigningKey(verdict, list, signature,
                                release.GetKind() == ReleaseManifest::Kind::Archive ? KeyMembersBeside(release)
                                                                                    : KeyFilesBeside(listPath));
            problem = RefusalOf(listPath, verdict);
            return false;
        }
        return true;
    } catch (CException* error) {
        problem = ErrorProblem(listPath, error);
        error->Delete();
        return false;
    }
}

bool ListSignedByKey(const CString& path, const CString& keyFile, SignatureVerdict& verdict, ManifestProblem& problem)
{
    ReleaseManifest release;
    if (!release.Read(path, false, problem))
        return false;
    SignatureRequest request;
    request.keyFiles.push_back(keyFile);
    request.trustedKeys = false;
    request.required = true;
    return CheckSignatureOfList(release, path, request, verdict, problem);
}
