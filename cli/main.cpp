// filecrc.exe: the console companion of Quillfen. Generates filecrc.txt as
// the dialog does, verifies a folder against it, compares two manifests,
// or writes and checks SFV files.
#include "cli/commands.h"
#include "cli/exit_codes.h"
#include "framework/message_text.h"
#include "framework/exception_report.h"
#include "res/resource.h"

#include <new>

namespace {

int Run(int argc, wchar_t** argv, ConsoleWriter& out, ConsoleWriter& err)
{
    const CommandLine line = ParseCommandLine(argc, argv);
    if (!line.error.IsEmpty()) {
        err.WriteLine(line.error);
        err.WriteLine(FormatText(IDS_CLI_SEE_HELP));
        return kExitUsage;
    }
    switch (line.command) {
    case Command::Generate:
        return RunGenerate(line, out, err);
    case Command::Verify:
        return RunVerify(line, out, err);
    case Command::Diff:
        return RunDiff(line, out, err);
    case Command::Export:
        return RunExport(line, out, err);
    case Command::Trust:
        return RunTrust(line, out, err);
    case Command::Help:
        break;
    }
    out.WriteLine(FormatText(IDS_CLI_USAGE));
    // Called without a command: a mistake of the caller.
    return argc < 2 ? kExitUsage : kExitSuccess;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // No system boxes about drives without media: this tool shows no windows.
    ::SetErrorMode(::SetErrorMode(0) | SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    ConsoleWriter out(STD_OUTPUT_HANDLE);
    ConsoleWriter err(STD_ERROR_HANDLE);
    try {
        return Run(argc, argv, out, err);
    } catch (CException* error) {
        err.WriteLine(ExceptionReportText(error));
        error->Delete();
    } catch (const std::bad_alloc&) {
        err.WriteLine(ExceptionReportText(CMemoryException::Instance()));
    }
    return kExitIoFailure;
}
