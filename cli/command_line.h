// The command line of filecrc.exe:
//   filecrc generate FOLDER --version TEXT [--type zip|modules] [--json] [--progress|--no-progress] [--threads N]
//   filecrc verify FOLDER [--type zip|modules] [--json] [--quiet] [--progress|--no-progress] [--threads N]
//   filecrc verify FILE.sfv [--type zip|modules] [--json] [--quiet] [--progress|--no-progress] [--threads N]
//   filecrc verify SHA256SUMS|FILE.sha256|... (the same options, and [--ignore-missing])
//   filecrc verify FILE --digest HEX [--json] [--quiet] [--progress|--no-progress] [--threads N]
//   filecrc diff OLD NEW [--json] [--quiet]
//   filecrc export SIDE OUT.sfv
//   filecrc export SIDE OUT.sha256|SHA256SUMS|OUT.sha512|SHA512SUMS [--tag] [--type zip|modules] [--threads N]
//   filecrc export X.zip X.zip.sha256|X.zip.sha512 (the archive's own digest)
//   filecrc verify ... [--signature FILE] [--key FILE]... [--require-signature]
//   filecrc trust KEYFILE | --list | --remove FINGERPRINT
//   filecrc --help
#pragma once

#include "framework/cstring.h"

#include <optional>
#include <vector>

enum class Command { Help, Generate, Verify, Diff, Export, Trust };

struct CommandLine {
    Command command = Command::Help;
    // Texts exactly as given; empty when not given.
    CString folder;   // diff: OLD; export: SIDE
    CString newSide;  // diff: NEW; export: OUT
    CString version;
    std::optional<int> fileType;
    bool json = false;  // one JSON document on standard output instead of the text lines
    bool quiet = false; // verify: no line for a matching file; diff: none for an unchanged one
    // Forced on or off; unset: shown when standard error is a console.
    std::optional<bool> progress;
    // How many workers read and checksum at once; unset: one per processor.
    std::optional<unsigned> threads;
    // verify: the digest a single file is checked against, as given.
    std::optional<CString> digest;
    // export: a digest list in the BSD form, "SHA256 (name) = digest".
    bool tag = false;
    // verify: a list's files that are not in its folder are not downloaded,
    // not missing (a release's own manifest keeps every file required).
    bool ignoreMissing = false;
    // verify: the list's signature named, the keys given, whether one is required.
    std::optional<CString> signature;
    std::vector<CString> keys;
    bool requireSignature = false;
    // trust: list the trusted keys, or remove the one of this fingerprint
    // (else `folder` is the key file to trust).
    bool trustList = false;
    std::optional<CString> trustRemove;
    // Set when the arguments cannot be understood: what is wrong with them.
    CString error;
};

CommandLine ParseCommandLine(int argc, const wchar_t* const* argv);

// The workers a command runs with: as given, or one per processor this
// process may use.
unsigned WorkersFor(const CommandLine& line);
