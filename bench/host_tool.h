// Running the peer checksum programs: host (under Wine, Linux) programs
// over a fixture folder.
//
// Under Wine every process start forks the starting process, and after a
// fork the first write to each of its pages faults, far more slowly than
// normal: a whole 16 MiB buffer costs about 0.1 s. The measuring process
// therefore starts nothing while it measures. A PeerRunner, a child process
// of this program started before the measurements, starts the peers for it.
#pragma once

#include "scoped_handle.h"

#include <string>
#include <vector>

struct HostRun {
    double seconds = 0; // the program's run alone, as the wrapper timed it
    std::string report; // its standard output and error
};

// Starts the host program through the shell wrapper scripts/bench-peer.sh,
// which times it and leaves a result file that is polled for: the handle
// Wine gives for a host process cannot be waited on reliably.
class HostTool {
public:
    // `wrapper`: Windows path of bench-peer.sh; `scratch`: a folder for the
    // result files.
    HostTool(const std::wstring& wrapper, const std::wstring& scratch);

    // Runs `program` with `arguments` and the *.zip files of `folder`.
    // Throws std::runtime_error when it cannot start, fails or times out.
    HostRun Run(const std::wstring& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments) const;

private:
    std::wstring m_wrapperUnix;
    std::wstring m_result;
};

// A process started with `commandLine`; its handles are closed on
// destruction (the process itself goes on). With `output`, an inheritable
// handle, its standard output and error go there; with `directory`, it
// starts in that folder.
class ChildProcess {
public:
    explicit ChildProcess(const std::wstring& commandLine, HANDLE output = nullptr,
                          const std::wstring& directory = std::wstring());

    // The command line that starts this program's own executable with `arguments`.
    static std::wstring ThisProgram(const std::wstring& arguments);

    // Waits up to `timeoutMs` for the end; true when it ended with exit code 0.
    bool Finish(DWORD timeoutMs) const;
    HANDLE Handle() const { return m_process.Get(); }

private:
    ScopedHandle m_process;
    ScopedHandle m_thread;
};

// The measuring side: hands each run to the child that serves it.
class PeerRunner {
public:
    PeerRunner(const std::wstring& wrapper, const std::wstring& scratch);
    ~PeerRunner(); // ends the child
    PeerRunner(const PeerRunner&) = delete;
    PeerRunner& operator=(const PeerRunner&) = delete;

    // As HostTool::Run, done by the child while this process waits.
    HostRun Run(const std::wstring& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments) const;
    // Runs the Windows program `program` with `arguments` in `folder` and
    // times it from its start to its end, as the child saw them; `report` is
    // its output. Throws std::runtime_error when it fails or times out.
    HostRun RunWindows(const std::wstring& folder, const std::wstring& program,
                       const std::vector<std::wstring>& arguments) const;

private:
    HostRun Ask(const char* kind, const std::wstring& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments) const;
    void Send(const std::string& request) const;

    std::wstring m_request;
    std::wstring m_response;
    ScopedHandle m_requested;
    ScopedHandle m_answered;
    ChildProcess m_child;
};

// The child's side: serves the requests of the process `parentId` until it
// asks to stop or ends. Returns the exit code.
int ServePeerRuns(const std::wstring& wrapper, const std::wstring& scratch, DWORD parentId);

// The host system's path of a Windows path (Wine's own mapping).
std::wstring UnixPath(const std::wstring& windowsPath);
