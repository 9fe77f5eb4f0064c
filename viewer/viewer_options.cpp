#include "viewer/viewer_options.h"

#include "manifest/selection.h"

#include <cwchar>

ViewerOptions ParseViewerOptions(int argc, const wchar_t* const* argv)
{
    ViewerOptions options;
    // --register and --unregister stand alone, or with --quiet after them.
    if (argc >= 2 && argc <= 3 && (std::wcscmp(argv[1], L"--register") == 0 || std::wcscmp(argv[1], L"--unregister") == 0)) {
        if (argc == 3 && std::wcscmp(argv[2], L"--quiet") != 0) {
            options.error = argv[2];
            return options;
        }
        options.action = argv[1][2] == L'r' ? ViewerOptions::Action::Register : ViewerOptions::Action::Unregister;
        options.quiet = argc == 3;
        return options;
    }
    bool optionsEnded = false;
    for (int at = 1; at < argc && options.error.IsEmpty(); ++at) {
        const wchar_t* argument = argv[at];
        if (!optionsEnded && std::wcscmp(argument, L"--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::wcscmp(argument, L"--type") == 0 && !options.fileType && at + 1 < argc) {
            const wchar_t* value = argv[++at];
            if (std::wcscmp(value, L"zip") == 0)
                options.fileType = FileTypeZip;
            else if (std::wcscmp(value, L"modules") == 0)
                options.fileType = FileTypeModules;
            else
                options.error = value;
        } else if (!optionsEnded && std::wcscmp(argument, L"--digest") == 0 && !options.digest && at + 1 < argc) {
            options.digest = CString(argv[++at]);
        } else if (!optionsEnded && std::wcscmp(argument, L"--one-file") == 0 && !options.oneFile) {
            options.oneFile = true;
        } else if ((optionsEnded || argument[0] != L'-') && options.path.IsEmpty() && argument[0] != L'\0') {
            options.path = argument;
        } else {
            options.error = argument;
        }
    }
    if (options.error.IsEmpty() && options.fileType && options.path.IsEmpty())
        options.error = L"--type";
    // A hash is for one file: it needs the file, and no type of a release's.
    if (options.error.IsEmpty() && options.digest && (options.path.IsEmpty() || options.fileType))
        options.error = L"--digest";
    if (options.error.IsEmpty() && options.oneFile && (options.path.IsEmpty() || options.fileType))
        options.error = L"--one-file";
    return options;
}
