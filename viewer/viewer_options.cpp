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
        } else if ((optionsEnded || argument[0] != L'-') && options.path.IsEmpty() && argument[0] != L'\0') {
            options.path = argument;
        } else {
            options.error = argument;
        }
    }
    if (options.error.IsEmpty() && options.fileType && options.path.IsEmpty())
        options.error = L"--type";
    return options;
}
