// The manifest reader's fuzzing campaign: real manifests and refused ones,
// cut and mutated.
//
//   manifest_fuzz [--seed N] [--inputs N | --seconds N] [--save FOLDER]
//   manifest_fuzz --replay FILE
#include "campaign.h"
#include "malformed_manifests.h"
#include "manifest_properties.h"
#include "mutations.h"
#include "temp_folder.h"

#include "manifest/generate.h"
#include "manifest/selection.h"

#include <cstring>

namespace {

// Real manifests: what generation writes for folders of both kinds, with
// awkward names, versions and folder texts; and every refused manifest of
// the ordinary tests.
std::vector<std::string> Seeds()
{
    std::vector<std::string> seeds;
    TempFolder folder;
    for (const wchar_t* name : {L"app.zip", L"a;b.zip", L"\U0001F600.zip", L"中文 发布.zip", L"%s%n.zip", L"notes.zip.bak",
                                L"lib.dll", L"setup.EXE", L"tool.exe.config", L"readme.txt", L"x.dll.exe"})
        folder.AddFile(name, std::string(name, name + wcslen(name)).substr(0, 5));
    folder.AddFile(L"empty.zip");
    const CString path(folder.Path().c_str());
    const struct {
        CString folder;
        const wchar_t* version;
        int type;
    } runs[] = {{path, L"2.3.0", FileTypeZip},
                {path + L"\\", L" 正式版 %s;1\t", FileTypeModules},
                {path, L"Version:1;2", FileTypeZip}};
    for (const auto& run : runs)
        if (GenerateCrcFile(run.folder, CString(run.version), run.type) == GenerateOutcome::Succeeded)
            seeds.push_back(ReadFileBytes(folder.Child(L"filecrc.txt")));
    for (const MalformedManifest& refused : MalformedManifests())
        seeds.push_back(refused.bytes);
    return seeds;
}

} // namespace

int main(int argc, char** argv)
{
    const Campaign campaign{
        "manifest_fuzz",
        "",
        "",
        [](const std::string&) { return Seeds(); },
        [](std::vector<std::string> seeds, uint64_t seed) -> std::unique_ptr<InputMutator> {
            return std::make_unique<ManifestMutator>(std::move(seeds), seed);
        },
        CheckManifestInput,
    };
    return RunCampaign(argc, argv, campaign);
}
