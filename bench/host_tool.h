// Running a peer checksum program of the host system (under Wine, a Linux
// program) over a fixture folder. The shell wrapper scripts/bench-peer.sh
// times it and leaves a result file that is polled for: the handle Wine
// gives for a host process cannot be waited on reliably.
#pragma once

#include <string>
#include <vector>

struct HostRun {
    double seconds = 0; // the program's run alone, as the wrapper timed it
    std::string report; // its standard output and error
};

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

// The host system's path of a Windows path (Wine's own mapping).
std::wstring UnixPath(const std::wstring& windowsPath);
