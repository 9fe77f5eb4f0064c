#include "cli/sidecar_export.h"

#include "cli/exit_codes.h"
#include "cli/list_output.h"
#include "cli/verify_output.h"
#include "formats/digest_list_writer.h"
#include "framework/long_path.h"
#include "framework/message_text.h"
#include "release/check_release.h"
#include "release/digest_texts.h"
#include "release/path_units.h"
#include "release/release_manifest.h"
#include "res/resource.h"

#include <cwchar>
#include <new>
#include <string>
#include <vector>

namespace {

// Hears the one reading of the archive as a file: whether it was read whole.
class ArchiveReading : public VerifyReport {
public:
    void OnEntry(const ManifestEntry&, Verdict verdict, uint32_t, CException* failure) override
    {
        read = verdict == Verdict::Matching || verdict == Verdict::Changed;
        if (!read)
            problem = failure ? FailureText(failure) : FormatText(IDS_OPEN_NOT_FOUND);
    }
    void OnNewFile(const wchar_t*) override {}

    bool read = false;
    CString problem;
};

// The archive's digest, its bytes read through the workers as any listed
// file's; false, with the reason told on standard error, when it cannot be read.
bool DigestOfArchive(const CString& archive, digests::Algorithm algorithm, digests::Digest& digest, ConsoleWriter& err)
{
    CString folder;
    CString name;
    SplitFilePath(archive, folder, name);
    ParsedManifest one;
    one.entries.push_back({name, 0});
    const std::unique_ptr<ReleaseFiles> files = MakeFolderFiles(folder, FolderNames(folder));
    files->WantDigests({algorithm});
    ArchiveReading reading;
    VerifyFiles(*files, one, std::nullopt, reading, 1);
    if (!reading.read || files->DigestFound(0) == nullptr) {
        err.WriteLine(FormatText(IDS_VERIFY_UNREADABLE, {archive, reading.problem}));
        return false;
    }
    digest = *files->DigestFound(0);
    return true;
}

} // namespace

std::optional<digests::Algorithm> ArchiveSidecarAlgorithm(const CString& side, const CString& out)
{
    const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(side));
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return std::nullopt;
    const CString archiveName = FileNameOf(side);
    const CString outName = FileNameOf(out);
    if (archiveName.IsEmpty())
        return std::nullopt;
    if (_wcsicmp(outName, archiveName + L".sha256") == 0)
        return digests::Algorithm::Sha256;
    if (_wcsicmp(outName, archiveName + L".sha512") == 0)
        return digests::Algorithm::Sha512;
    return std::nullopt;
}

int RunSidecarExport(const CommandLine& line, digests::Algorithm algorithm, ConsoleWriter& out, ConsoleWriter& err)
{
    if (line.fileType || line.tag) {
        err.WriteLine(FormatText(IDS_SIDECAR_NO_OPTIONS));
        err.WriteLine(FormatText(IDS_CLI_SEE_HELP));
        return kExitUsage;
    }
    // The archive verified as filecrc verify --quiet verifies it, its report on standard error.
    ProgressLine progress(err, false);
    const std::unique_ptr<VerifyOutput> report = MakeTextOutput(err, err, progress, true);
    const CheckOutcome outcome = CheckRelease(line.folder, {}, WorkersFor(line), *report);
    if (outcome != CheckOutcome::Verified) {
        err.WriteLine(FormatText(IDS_SIDECAR_NOT_VERIFIED, {line.folder, line.newSide}));
        return outcome == CheckOutcome::NotVerified ? kExitNotVerified : kExitManifestUnusable;
    }
    digests::Digest digest;
    sfv::WriteResult sidecar;
    try {
        if (!DigestOfArchive(line.folder, algorithm, digest, err)) {
            err.WriteLine(FormatText(IDS_SIDECAR_NOT_VERIFIED, {line.folder, line.newSide}));
            return kExitManifestUnusable;
        }
        const CString name = FileNameOf(line.folder);
        sidecar = digests::WriteDigestList({{Units(name), digest}}, false);
    } catch (const std::bad_alloc&) {
        AfxThrowMemoryException();
    } catch (CException* error) {
        err.WriteLine(ErrorProblem(line.folder, error).message);
        error->Delete();
        return kExitManifestUnusable;
    }
    if (sidecar.refusal != sfv::NameRefusal::None) {
        err.WriteLine(FormatText(IDS_DIGEST_NAME_REFUSED, {line.folder, ShownName(FileNameOf(line.folder)), RefusalText(sidecar)}));
        return kExitManifestUnusable;
    }
    CString failure;
    if (!WriteInPlace(line.newSide, sidecar.bytes, failure)) {
        err.WriteLine(failure);
        return kExitManifestUnusable;
    }
    out.WriteLine(FormatText(IDS_SIDECAR_EXPORTED, {line.folder, AlgorithmText(algorithm), line.newSide}));
    return kExitSuccess;
}
