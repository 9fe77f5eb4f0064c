#include "cli/commands.h"

#include "cli/exit_codes.h"
#include "cli/message_text.h"
#include "framework/exception_report.h"
#include "manifest/generate.h"
#include "manifest/selection.h"
#include "res/resource.h"

int RunGenerate(const CommandLine& line, ConsoleWriter& out, ConsoleWriter& err)
{
    GenerateOutcome outcome = GenerateOutcome::OutputNotCreated;
    try {
        outcome = GenerateCrcFile(line.folder, line.version, line.fileType.value_or(FileTypeZip));
    } catch (CException* error) {
        // The dialog's error box shows this text, and no result follows it.
        err.WriteLine(ExceptionReportText(error));
        error->Delete();
        return kExitIoFailure;
    }

    switch (outcome) {
    case GenerateOutcome::Succeeded:
        out.WriteLine(FormatText(IDS_GENERATE_SUCCEEDED));
        return kExitSuccess;
    case GenerateOutcome::VersionMissing:
        err.WriteLine(FormatText(IDS_GENERATE_VERSION_MISSING));
        err.WriteLine(FormatText(IDS_GENERATE_FAILED));
        return kExitVersionMissing;
    case GenerateOutcome::FolderMissing:
        err.WriteLine(FormatText(IDS_GENERATE_FOLDER_MISSING));
        err.WriteLine(FormatText(IDS_GENERATE_FAILED));
        return kExitFolderMissing;
    case GenerateOutcome::OutputNotCreated:
        break;
    }
    err.WriteLine(FormatText(IDS_GENERATE_FAILED));
    return kExitNotCreated;
}
