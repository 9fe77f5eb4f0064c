#include "signed_list_fixture.h"

void SignedLists::SetUp()
{
    m_release = m_root.AddFolder(L"rel");
    m_keys = m_root.AddFolder(L"keys");
    WriteFileBytes(m_release + L"\\app.zip", "123456789");
    WriteFileBytes(m_release + L"\\core.zip", "abc");
    m_list = m_release + L"\\SHA256SUMS";
    ASSERT_TRUE(Host(L"sha256sum app.zip core.zip > SHA256SUMS"));
    m_appData = m_root.AddFolder(L"appdata");
    ::SetEnvironmentVariableW(L"APPDATA", m_appData.c_str());
}

void SignedLists::TearDown()
{
    ::SetEnvironmentVariableW(L"APPDATA", nullptr);
}

bool SignedLists::Host(const std::wstring& script)
{
    return RunScriptOnHost(m_root.Path(), m_release, script);
}

int SignedLists::HostStatus(const std::wstring& command)
{
    const std::wstring rc = m_root.Child(L"host.rc");
    ::DeleteFileW(rc.c_str());
    if (!Host(command + L" >/dev/null 2>&1; echo $? > ../host.rc"))
        return -1;
    return std::stoi(ReadFileBytes(rc));
}

ToolRun SignedLists::Verify(std::vector<std::wstring> options, const std::wstring& path)
{
    options.insert(options.begin(), {L"verify", path.empty() ? m_list : path});
    return RunFilecrc(options);
}

void SignedLists::Tamper()
{
    ASSERT_TRUE(Host(L"echo '# changed' >> SHA256SUMS"));
}

std::wstring Widened(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

std::wstring FirstLine(const std::wstring& text)
{
    return text.substr(0, text.find(L"\r\n"));
}

bool Has(const std::wstring& text, const std::wstring& part)
{
    return text.find(part) != std::wstring::npos;
}
