// Test fixtures on disk: a fresh folder under the temporary folder, removed
// with everything in it when the test ends.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TempFolder {
public:
    TempFolder();
    // A fresh folder in `parent` instead.
    explicit TempFolder(const std::wstring& parent);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::wstring& Path() const { return m_path; }
    std::wstring Child(const std::wstring& name) const { return m_path + L"\\" + name; }

    // Creates (or replaces) a file holding `bytes`; returns its path.
    std::wstring AddFile(const std::wstring& name, const std::string& bytes = {}) const;
    // Creates a file of `zeros` zero bytes followed by `tail`, without
    // writing the zeros (the host stores them as a hole); returns its path.
    std::wstring AddSparseFile(const std::wstring& name, LONGLONG zeros, const std::string& tail = {}) const;
    std::wstring AddFolder(const std::wstring& name) const;
    // Creates folders here, one inside the other, until the innermost one's
    // path has at least `length` characters; returns that path. Paths this
    // deep are taken by every helper here (AddFile, WriteFileBytes,
    // ReadFileBytes, FileExists, RemoveTree).
    std::wstring AddDeepFolder(size_t length) const;

private:
    std::wstring m_path;
};

// The process's current folder, which the programs it starts inherit, for
// as long as this lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::wstring& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;
    bool IsSet() const { return m_set; }

private:
    std::wstring m_previous;
    bool m_set = false;
};

void WriteFileBytes(const std::wstring& path, const std::string& bytes);
std::string ReadFileBytes(const std::wstring& path);
bool FileExists(const std::wstring& path);
// Fills the volume of `folder` until only about `slackBytes` stay free.
void FillVolumeBut(const std::wstring& folder, size_t slackBytes);
// The drive of the small volume that the test script mounts ("Q:"); empty
// when the machine refused the mount.
std::wstring SmallVolume();
// A fresh folder `name` on the small volume holding 100 empty ZIP files with
// long names, the volume then filled but for 4 KiB: their manifest lines
// cannot all be written. Empty when there is no small volume.
std::wstring FullVolumeFolder(const std::wstring& name);
// The folder of the test file system whose files fail as their names tell
// (tests/fuse/failing_fs.py), which the test script mounts; empty when this
// machine could not mount it.
std::wstring FailingVolume();
// A folder of the failing file system that cannot be listed, holding
// `files`: they are written into a folder of another name, which the host
// then renames (Wine looks through a folder's names to make a file or a
// folder in it), and the host removes it at the end.
class UnlistableFolder {
public:
    UnlistableFolder(const std::wstring& path, const std::vector<std::pair<std::wstring, std::string>>& files);
    // rm cannot empty a folder it cannot list: the folder is renamed to a
    // name the test file system lists, then removed.
    ~UnlistableFolder();
    UnlistableFolder(const UnlistableFolder&) = delete;
    UnlistableFolder& operator=(const UnlistableFolder&) = delete;

    const std::wstring& Path() const { return m_path; }

private:
    std::wstring m_path;
};

// Deletes a folder and everything below it, clearing read-only attributes.
void RemoveTree(const std::wstring& path);

// The bytes of a manifest: byte order mark, then each line in UTF-16LE with CR LF.
std::string ManifestBytes(std::initializer_list<std::wstring> lines);
std::string ManifestBytes(const std::vector<std::wstring>& lines);
std::string Utf16Bytes(const std::wstring& text);

// Runs a program of the host system (under Wine, a Linux command line), then
// waits up to a minute for `done` to hold (a host process is not always
// waitable from here); false when it could not be started or `done` never held.
bool RunHostCommand(const std::wstring& commandLine, const std::function<bool()>& done);
// True when the file can be opened for writing.
bool IsWritable(const std::wstring& path);
// The Windows path of a path that CTest passes as a Unix path (under Wine
// the host's root is drive Z:); other paths come back unchanged.
std::wstring WindowsPathOf(const char* argument);
// The host system's path of a Windows path (under Wine, the Unix path).
std::wstring HostPath(const std::wstring& windowsPath);
