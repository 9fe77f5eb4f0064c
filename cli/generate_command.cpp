#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/json_document.h"
#include "framework/message_text.h"
#include "cli/progress_line.h"
#include "framework/exception_report.h"
#include "manifest/generate.h"
#include "checksums/parallel_checksums.h"
#include "manifest/selection.h"
#include "res/resource.h"

#include <new>
#include <vector>

namespace {

// What a generation came to: the dialog's texts, in the order its boxes
// show them, and the exit code.
struct GenerateResult {
    const char* outcome;
    int exitCode;
    std::vector<CString> texts;
};

GenerateResult ResultOf(GenerateOutcome outcome)
{
    switch (outcome) {
    case GenerateOutcome::Succeeded:
        return {"succeeded", kExitSuccess, {FormatText(IDS_GENERATE_SUCCEEDED)}};
    case GenerateOutcome::VersionMissing:
        return {"version-missing", kExitVersionMissing,
                {FormatText(IDS_GENERATE_VERSION_MISSING), FormatText(IDS_GENERATE_FAILED)}};
    case GenerateOutcome::FolderMissing:
        return {"folder-missing", kExitFolderMissing,
                {FormatText(IDS_GENERATE_FOLDER_MISSING), FormatText(IDS_GENERATE_FAILED)}};
    case GenerateOutcome::OutputNotCreated:
        break;
    }
    return {"not-created", kExitNotCreated, {FormatText(IDS_GENERATE_FAILED)}};
}

// Why a listed file could not be opened, in a few words.
CString OpenFailureReason(LONG osError)
{
    switch (CFileException::OsErrorToException(osError)) {
    case CFileException::sharingViolation:
        return FormatText(IDS_OPEN_SHARING_VIOLATION);
    case CFileException::lockViolation:
        return FormatText(IDS_OPEN_LOCK_VIOLATION);
    case CFileException::accessDenied:
        return FormatText(IDS_OPEN_ACCESS_DENIED);
    case CFileException::fileNotFound:
        return FormatText(IDS_OPEN_NOT_FOUND);
    case CFileException::badPath:
        return FormatText(IDS_OPEN_BAD_PATH);
    case CFileException::tooManyOpenFiles:
        return FormatText(IDS_OPEN_TOO_MANY_FILES);
    case CFileException::hardIO:
        return FormatText(IDS_OPEN_HARDWARE);
    default:
        break;
    }
    if (osError <= 0)
        return FormatText(IDS_OPEN_UNKNOWN);
    return FormatText(IDS_OPEN_SYSTEM_ERROR, {NumberText(static_cast<unsigned long>(osError))});
}

// A listed file that could not be opened, and why.
struct UnopenedFile {
    CString name;
    CString reason;
};

// Follows the generation: the progress line, the entries written and the
// files that could not be opened.
class GenerateWatcher : public GenerateObserver {
public:
    GenerateWatcher(ProgressLine& progress, Json* entries) : m_progress(progress), m_entries(entries) {}

    const std::vector<UnopenedFile>& Unopened() const { return m_unopened; }

    void OnFilesListed(uint64_t files, uint64_t bytes) override { m_progress.Begin(files, bytes); }
    void OnFileStarted(const wchar_t* name, uint64_t size) override { m_progress.FileStarted(name, size); }
    void OnBytesRead(uint64_t bytes) override { m_progress.AllProgress(bytes); }

    void OnEntryWritten(const wchar_t* name, uint32_t checksum) override
    {
        if (m_entries)
            m_entries->push_back({{"name", JsonText(CString(name))}, {"crc", checksum}});
    }

    void OnFileNotOpened(const wchar_t* name, LONG osError) override
    {
        try {
            m_unopened.push_back({CString(name), OpenFailureReason(osError)});
        } catch (const std::bad_alloc&) {
            AfxThrowMemoryException();
        }
    }

private:
    ProgressLine& m_progress;
    Json* m_entries;
    std::vector<UnopenedFile> m_unopened;
};

// A manifest written in full still tells of the files it lists with 0
// because they could not be opened: not a success.
GenerateResult WithUnopened(GenerateResult result, const std::vector<UnopenedFile>& unopened)
{
    if (result.exitCode == kExitSuccess && !unopened.empty()) {
        result.outcome = "unopened";
        result.exitCode = kExitFilesUnopened;
    }
    return result;
}

void WriteText(const GenerateResult& result, const std::vector<UnopenedFile>& unopened, ConsoleWriter& out,
               ConsoleWriter& err)
{
    for (const UnopenedFile& file : unopened)
        err.WriteLine(FormatText(IDS_GENERATE_UNOPENED, {file.name, file.reason}));
    ConsoleWriter& stream = result.exitCode == kExitSuccess ? out : err;
    for (const CString& text : result.texts)
        stream.WriteLine(text);
}

void WriteJsonReport(const GenerateResult& result, const std::vector<UnopenedFile>& unopened, const CommandLine& line,
                     Json& entries, ConsoleWriter& out)
{
    std::string text;
    for (const CString& part : result.texts)
        text += (text.empty() ? "" : "\n") + JsonText(part);
    Json unopenedFiles = Json::array();
    for (const UnopenedFile& file : unopened)
        unopenedFiles.push_back({{"name", JsonText(file.name)}, {"reason", JsonText(file.reason)}});
    WriteJson(out, {{"outcome", result.outcome},
                    {"manifest", line.folder.IsEmpty() ? Json() : Json(JsonText(line.folder + L"\\filecrc.txt"))},
                    {"files", entries},
                    {"unopened", unopenedFiles},
                    {"text", text}});
}

} // namespace

int RunGenerate(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    ProgressLine progress(err, line.progress.value_or(err.IsConsole()));
    Json entries = Json::array();
    GenerateWatcher watcher(progress, line.json ? &entries : nullptr);
    GenerateResult result;
    try {
        ParallelChecksums checksums(WorkersFor(line));
        result = WithUnopened(
            ResultOf(GenerateCrcFile(line.folder, line.version, line.fileType.value_or(FileTypeZip), watcher, checksums)),
            watcher.Unopened());
    } catch (CException* error) {
        // The dialog's error box shows this text, and no result follows it.
        result = {"failed", kExitIoFailure, {ExceptionReportText(error)}};
        error->Delete();
    }
    progress.Finish();
    if (line.json)
        WriteJsonReport(result, watcher.Unopened(), line, entries, out);
    else
        WriteText(result, watcher.Unopened(), out, err);
    return result.exitCode;
}
