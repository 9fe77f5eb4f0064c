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

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The safety net for a command over `bytes` of work: far above an honest run
// on the slowest machine (half an hour, and a second for every MB). A wait
// that reaches it gives up with a message that says what ran and how long.
unsigned SafetyLimitSeconds(uint64_t bytes);
// "12 min 5 s", "40 s": a duration for messages.
std::string Duration(double seconds);

struct HostRun {
    double seconds = 0; // the program's run alone, as the wrapper timed it
    std::string report; // its standard output and error
};

// Called now and then while a long command runs, with its seconds so far.
using Progress = std::function<void(double seconds)>;

// Starts the host program through the shell wrapper scripts/bench-peer.sh,
// which times it and leaves a result file that is polled for: the handle
// Wine gives for a host process cannot be waited on reliably. The wait lasts
// as long as the command does: it watches the wrapper's process, and ends
// when the result is there or the wrapper is gone without one.
class HostTool {
public:
    // `wrapper`: Windows path of bench-peer.sh; `scratch`: a folder for the
    // result files, named after `name`.
    HostTool(const std::wstring& wrapper, const std::wstring& scratch, const wchar_t* name = L"peer-result");

    // Runs `program` with `arguments` and the *.zip files of `folder`, over
    // about `workBytes` (for the safety net); `progress`, where given, every
    // half minute. Throws std::runtime_error when it cannot start, fails,
    // ends without a result or is stopped by the safety net.
    HostRun Run(const std::wstring& folder, const std::wstring& program, const std::vector<std::wstring>& arguments,
                uint64_t workBytes, const Progress& progress = nullptr) const;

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
    // Waits for the end, however long it takes up to the safety net of
    // `limitSeconds`, and returns the exit code; past the net the process is
    // ended and std::runtime_error names `what` and how long it ran.
    DWORD Wait(unsigned limitSeconds, const std::string& what) const;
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
    HostRun Run(const std::wstring& folder, const std::wstring& program, const std::vector<std::wstring>& arguments,
                uint64_t workBytes) const;
    // Runs the Windows program `program` with `arguments` in `folder` and
    // times it from its start to its end, as the child saw them; `report` is
    // its output. Throws std::runtime_error when it fails or passes the
    // safety net for `workBytes`.
    HostRun RunWindows(const std::wstring& folder, const std::wstring& program,
                       const std::vector<std::wstring>& arguments, uint64_t workBytes) const;

private:
    HostRun Ask(const char* kind, const std::wstring& folder, const std::wstring& program,
                const std::vector<std::wstring>& arguments, uint64_t workBytes) const;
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
