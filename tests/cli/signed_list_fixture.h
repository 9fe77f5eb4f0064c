// What the tests of signed lists share: a release of two files and its
// SHA256SUMS (sha256sum's own) in "rel", the keys the real tools make in
// "keys" beside it, the user's trusted keys in a folder of the test's own
// (APPDATA), scripts run on the host in the release folder, and filecrc
// verify over the list.
#pragma once

#include "filecrc_runner.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class SignedLists : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Runs `script` on the host in the release folder; the keys are in ../keys.
    bool Host(const std::wstring& script);
    // The exit code of a host command (its last line), run in the release folder; -1 when it did not finish.
    int HostStatus(const std::wstring& command);
    std::wstring Key(const std::wstring& name) const { return m_keys + L"\\" + name; }
    // filecrc verify of the list (or of `path`) with `options`.
    ToolRun Verify(std::vector<std::wstring> options, const std::wstring& path = {});
    // The list changed after it was signed: a comment line added.
    void Tamper();

    TempFolder m_root;
    std::wstring m_release;
    std::wstring m_keys;
    std::wstring m_list;
    std::wstring m_appData;
};

std::wstring Widened(const std::string& ascii);
std::wstring FirstLine(const std::wstring& text);
bool Has(const std::wstring& text, const std::wstring& part);
