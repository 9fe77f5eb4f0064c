#include "viewer/viewer_options.h"

#include "manifest/selection.h"

#include <cwchar>

ViewerOptions ParseViewerOptions(int argc, const wchar_t* const* argv)
{
    ViewerOptions options;
    bool optionsEnded = false;
    for (int at = 1; at < argc && options.error.IsEmpty(); ++at) {
        const wchar_t* argument = argv[at];
        if (!optionsEnded && std::wcscmp(argument, L"--") == 0) {
            optionsEnded = true;
        } else if (!optionsEnded && std::wcscmp(argument, L"--register") == 0 && argc == 2) {
            options.action = ViewerOptions::Action::Register;
        } else if (!optionsEnded && std::wcscmp(argument, L"--unregister") == 0 && argc == 2) {
            options.action = ViewerOptions::Action::Unregister;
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
