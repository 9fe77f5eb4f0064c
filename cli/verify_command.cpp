#include "cli/commands.h"
#include "cli/verify_output.h"

#include "archive/file_source.h"
#include "cli/exit_codes.h"
#include "cli/verify_problems.h"
#include "manifest/archive_files.h"
#include "manifest/verify.h"
#include "res/resource.h"

namespace {

// A path that names a file rather than a folder is a release archive.
bool NamesAFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

int Finish(VerifyOutput& output, const VerifyCounts& counts, const CommandLine& line)
{
    output.End(counts, line.fileType.has_value());
    return counts.AllMatch() ? kExitSuccess : kExitNotVerified;
}

int VerifyReleaseFolder(const CommandLine& line, VerifyOutput& output)
{
    const CString path = line.folder + L"\\filecrc.txt";
    ParsedManifest manifest;
    CFileException openError;
    if (!ReadManifestFile(line.folder, manifest, openError)) {
        output.Refused(ErrorProblem(path, &openError));
        return kExitManifestUnusable;
    }
    if (manifest.fault != ManifestFault::None) {
        output.Refused(FaultProblem(path, manifest));
        return kExitManifestUnusable;
    }
    output.Begin(path, manifest);
    return Finish(output, VerifyFolder(line.folder, manifest, line.fileType, output, WorkersFor(line)), line);
}

// The archive's own manifest, read out of it; false when the archive or the
// manifest cannot be used (and the output has said why).
bool ReadManifestOfArchive(const CString& archive, FileSource& source, const ZipDirectory& directory,
                           VerifyOutput& output, ParsedManifest& manifest, ArchiveManifestPlace& place)
{
    if (directory.fault != ZipFault::None) {
        output.Refused(ArchiveProblem(archive, directory.fault));
        return false;
    }
    place = FindArchiveManifest(directory);
    if (!place.manifest) {
        output.Refused(TextProblem(archive, IDS_ZIP_NO_MANIFEST, {archive}));
        return false;
    }
    const CString path = MemberPath(archive, place.manifest->name);
    if (place.another) {
        output.Refused(TextProblem(archive, IDS_ZIP_SEVERAL_MANIFESTS, {archive, path, MemberPath(archive, place.another->name)}));
        return false;
    }
    CMemberException failure;
    if (!ReadArchiveManifest(source, *place.manifest, archive, manifest, failure)) {
        output.Refused(ErrorProblem(path, &failure));
        return false;
    }
    if (manifest.fault != ManifestFault::None) {
        output.Refused(FaultProblem(path, manifest));
        return false;
    }
    return true;
}

int VerifyReleaseArchive(const CommandLine& line, VerifyOutput& output)
{
    FileSource source;
    CFileException openError;
    if (!source.Open(line.folder, &openError)) {
        output.Refused(ErrorProblem(line.folder, &openError));
        return kExitManifestUnusable;
    }
    const ZipDirectory directory = ReadZipDirectory(source);
    ParsedManifest manifest;
    ArchiveManifestPlace place;
    if (!ReadManifestOfArchive(line.folder, source, directory, output, manifest, place))
        return kExitManifestUnusable;
    output.Begin(MemberPath(line.folder, place.manifest->name), manifest);
    ArchiveFiles files(source, directory, place.folder, line.folder);
    return Finish(output, VerifyFiles(files, manifest, line.fileType, output, WorkersFor(line)), line);
}

} // namespace

int RunVerify(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ProgressLine progress(err, line.progress.value_or(err.IsConsole()));
    const std::unique_ptr<VerifyOutput> output =
        line.json ? MakeJsonOutput(out, progress) : MakeTextOutput(out, err, progress, line.quiet);
    const bool archive = NamesAFile(line.folder);
    try {
        return archive ? VerifyReleaseArchive(line, *output) : VerifyReleaseFolder(line, *output);
    } catch (CException* error) {
        progress.Finish();
        output->Refused(ErrorProblem(archive ? line.folder : line.folder + L"\\filecrc.txt", error));
        error->Delete();
        return kExitManifestUnusable;
    }
}
