#include "cli/command_line.h"

#include "framework/message_text.h"
#include "checksums/checksum_workers.h"
#include "manifest/selection.h"
#include "res/resource.h"

#include <cwchar>

namespace {

bool Is(const wchar_t* argument, const wchar_t* word)
{
    return _wcsicmp(argument, word) == 0;
}

bool IsHelp(const wchar_t* argument)
{
    return Is(argument, L"--help") || Is(argument, L"-h") || Is(argument, L"/?");
}

std::optional<int> FileTypeNamed(const wchar_t* name)
{
    if (Is(name, L"zip"))
        return FileTypeZip;
    if (Is(name, L"modules"))
        return FileTypeModules;
    return std::nullopt;
}

// A count of workers: decimal digits only, from 1 to 256.
std::optional<unsigned> ThreadCount(const wchar_t* text)
{
    constexpr unsigned kMost = 256;
    unsigned count = 0;
    for (const wchar_t* at = text; *at; ++at) {
        if (*at < L'0' || *at > L'9')
            return std::nullopt;
        count = count * 10 + static_cast<unsigned>(*at - L'0');
        if (count > kMost)
            return std::nullopt;
    }
    if (text[0] == L'\0' || count == 0)
        return std::nullopt;
    return count;
}

class ArgumentParser {
public:
    ArgumentParser(int argc, const wchar_t* const* argv) : m_argc(argc), m_argv(argv) {}

    CommandLine Parse()
    {
        if (m_argc < 2 || IsHelp(m_argv[1]))
            return m_line;
        const wchar_t* command = m_argv[1];
        if (Is(command, L"generate"))
            m_line.command = Command::Generate;
        else if (Is(command, L"verify"))
            m_line.command = Command::Verify;
        else if (Is(command, L"diff"))
            m_line.command = Command::Diff;
        else if (Is(command, L"export"))
            m_line.command = Command::Export;
        else if (Is(command, L"trust"))
            m_line.command = Command::Trust;
        else
            return Fail(FormatText(IDS_CLI_UNKNOWN_COMMAND, {command}));

        bool optionsEnded = false;
        int pathsGiven = 0;
        const bool twoPaths = m_line.command == Command::Diff || m_line.command == Command::Export;
        const int pathsTaken = twoPaths ? 2 : 1;
        for (m_at = 2; m_at < m_argc && m_line.error.IsEmpty(); ++m_at) {
            const wchar_t* argument = m_argv[m_at];
            if (optionsEnded || argument[0] != L'-' || argument[1] == L'\0') {
                if (pathsGiven == pathsTaken)
                    return Fail(FormatText(IDS_CLI_EXTRA_ARGUMENT, {argument}));
                (pathsGiven++ == 0 ? m_line.folder : m_line.newSide) = argument;
            } else if (wcscmp(argument, L"--") == 0) {
                optionsEnded = true;
            } else if (IsHelp(argument)) {
                return CommandLine();
            } else {
                TakeOption(argument);
            }
        }
        // An empty folder text would name the current drive's root.
        if (m_line.error.IsEmpty() && m_line.command == Command::Verify && m_line.folder.IsEmpty())
            return Fail(FormatText(IDS_CLI_FOLDER_NEEDED));
        if (m_line.error.IsEmpty() && m_line.command == Command::Diff && (m_line.folder.IsEmpty() || m_line.newSide.IsEmpty()))
            return Fail(FormatText(IDS_CLI_SIDES_NEEDED));
        if (m_line.error.IsEmpty() && m_line.command == Command::Export && (m_line.folder.IsEmpty() || m_line.newSide.IsEmpty()))
            return Fail(FormatText(IDS_CLI_EXPORT_NEEDED));
        if (m_line.error.IsEmpty() && m_line.digest && m_line.fileType)
            return Fail(FormatText(IDS_CLI_DIGEST_ALONE));
        if (m_line.error.IsEmpty() && m_line.digest && m_line.ignoreMissing)
            return Fail(FormatText(IDS_CLI_DIGEST_NO_IGNORE));
        // trust: a key file, --list or --remove, exactly one of them.
        if (m_line.error.IsEmpty() && m_line.command == Command::Trust &&
            (m_line.folder.IsEmpty() ? 0 : 1) + (m_line.trustList ? 1 : 0) + (m_line.trustRemove ? 1 : 0) != 1)
            return Fail(FormatText(IDS_CLI_TRUST_USAGE));
        return m_line;
    }

private:
    CommandLine& Fail(const CString& error)
    {
        m_line.error = error;
        return m_line;
    }

    // The value after an option; null (and the error set) when there is none.
    const wchar_t* TakeValue(const wchar_t* option)
    {
        if (m_at + 1 >= m_argc) {
            Fail(FormatText(IDS_CLI_VALUE_MISSING, {option}));
            return nullptr;
        }
        return m_argv[++m_at];
    }

    // Whether the command reads the files a manifest lists (export does, for a digest list).
    bool ReadsFiles() const { return m_line.command == Command::Generate || m_line.command == Command::Verify; }
    bool ReadsFilesOrExports() const { return ReadsFiles() || m_line.command == Command::Export; }

    // Refuses an option that the command does not take; false then.
    bool TakenHere(const wchar_t* option, bool taken)
    {
        if (!taken)
            Fail(FormatText(IDS_CLI_OPTION_NOT_HERE, {m_argv[1], option}));
        return taken;
    }

    // A switch without a value; `taken` false for a command that does not take it.
    void TakeSwitch(const wchar_t* option, bool& given, bool taken = true)
    {
        if (!TakenHere(option, taken))
            return;
        if (given)
            Fail(FormatText(IDS_CLI_OPTION_REPEATED, {option}));
        given = true;
    }

    // An option with one text, given once; `taken` false for a command that does not take it.
    void TakeText(const wchar_t* option, std::optional<CString>& text, bool taken)
    {
        if (!TakenHere(option, taken))
            return;
        if (text) {
            Fail(FormatText(IDS_CLI_OPTION_REPEATED, {option}));
            return;
        }
        if (const wchar_t* value = TakeValue(option))
            text = CString(value);
    }

    void TakeProgress(const wchar_t* option, bool shown)
    {
        // A diff or an export reads manifests and nothing long: it draws no progress.
        if (!TakenHere(option, ReadsFiles()))
            return;
        if (m_line.progress)
            Fail(FormatText(*m_line.progress == shown ? IDS_CLI_OPTION_REPEATED : IDS_CLI_PROGRESS_CONFLICT, {option}));
        m_line.progress = shown;
    }

    void TakeOption(const wchar_t* option)
    {
        if (Is(option, L"--version")) {
            if (!TakenHere(option, m_line.command == Command::Generate))
                return;
            if (m_versionGiven) {
                Fail(FormatText(IDS_CLI_OPTION_REPEATED, {option}));
                return;
            }
            if (const wchar_t* value = TakeValue(option)) {
                m_line.version = value;
                m_versionGiven = true;
            }
        } else if (Is(option, L"--type")) {
            if (!TakenHere(option, ReadsFilesOrExports()))
                return;
            if (m_line.fileType) {
                Fail(FormatText(IDS_CLI_OPTION_REPEATED, {option}));
                return;
            }
            if (const wchar_t* value = TakeValue(option)) {
                m_line.fileType = FileTypeNamed(value);
                if (!m_line.fileType)
                    Fail(FormatText(IDS_CLI_BAD_TYPE, {value}));
            }
        } else if (Is(option, L"--threads")) {
            if (!TakenHere(option, ReadsFilesOrExports()))
                return;
            if (m_line.threads) {
                Fail(FormatText(IDS_CLI_OPTION_REPEATED, {option}));
                return;
            }
            if (const wchar_t* value = TakeValue(option)) {
                m_line.threads = ThreadCount(value);
                if (!m_line.threads)
                    Fail(FormatText(IDS_CLI_BAD_THREADS, {value}));
            }
        } else if (Is(option, L"--digest")) {
            TakeText(option, m_line.digest, m_line.command == Command::Verify);
        } else if (Is(option, L"--signature")) {
            TakeText(option, m_line.signature, m_line.command == Command::Verify);
        } else if (Is(option, L"--key")) {
            if (!TakenHere(option, m_line.command == Command::Verify))
                return;
            if (const wchar_t* value = TakeValue(option))
                m_line.keys.push_back(CString(value));
        } else if (Is(option, L"--require-signature")) {
            TakeSwitch(option, m_line.requireSignature, m_line.command == Command::Verify);
        } else if (Is(option, L"--list")) {
            TakeSwitch(option, m_line.trustList, m_line.command == Command::Trust);
        } else if (Is(option, L"--remove")) {
            TakeText(option, m_line.trustRemove, m_line.command == Command::Trust);
        } else if (Is(option, L"--tag")) {
            TakeSwitch(option, m_line.tag, m_line.command == Command::Export);
        } else if (Is(option, L"--ignore-missing")) {
            TakeSwitch(option, m_line.ignoreMissing, m_line.command == Command::Verify);
        } else if (Is(option, L"--json")) {
            TakeSwitch(option, m_line.json, m_line.command != Command::Export && m_line.command != Command::Trust);
        } else if (Is(option, L"--quiet")) {
            TakeSwitch(option, m_line.quiet, m_line.command == Command::Verify || m_line.command == Command::Diff);
        } else if (Is(option, L"--progress")) {
            TakeProgress(option, true);
        } else if (Is(option, L"--no-progress")) {
            TakeProgress(option, false);
        } else {
            Fail(FormatText(IDS_CLI_UNKNOWN_OPTION, {option}));
        }
    }

    int m_argc;
    const wchar_t* const* m_argv;
    int m_at = 0;
    bool m_versionGiven = false;
    CommandLine m_line;
};

} // namespace

CommandLine ParseCommandLine(int argc, const wchar_t* const* argv)
{
    return ArgumentParser(argc, argv).Parse();
}

unsigned WorkersFor(const CommandLine& line)
{
    return line.threads.value_or(ProcessorsAvailable());
}
