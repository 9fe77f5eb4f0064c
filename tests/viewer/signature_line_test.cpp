// filecrcw.exe over signed lists made by the real tools (minisign,
// ssh-keygen -Y sign): the signature's line above the list, told before any
// file is read, in the console's words and coloured by its verdict; the
// key that signed, offered to be trusted only where the signature was
// refused for its key (found by the check, or a key file the user names,
// kept only when it made the signature), kept only when the user answers
// Yes to a question that shows its fingerprint, and then the list checked
// again.
#include "filecrc_runner.h"
#include "probe_protocol.h"
#include "program_driver.h"
#include "temp_folder.h"
#include "viewer_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const std::wstring kPassedSigned = L"校验通过（签名有效）！";
const std::wstring kCannotVerify = L"无法校验！";
const std::wstring kGreen = L"1C7C34";
const std::wstring kRed = L"C01C1C";

std::wstring FirstLine(const std::wstring& text)
{
    return text.substr(0, text.find(L"\r\n"));
}

std::wstring Hex(COLORREF colour)
{
    wchar_t text[8];
    std::swprintf(text, 8, L"%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
    return text;
}

bool Shown(Window& window, int id)
{
    return ::IsWindowVisible(window.Program().Control(id)) != FALSE;
}

// A release of two files and its SHA256SUMS (sha256sum's own) in a folder
// of its own; the keys in "keys" beside it; the trusted keys kept in a
// folder of the test's own.
class SignedListWindow : public testing::Test {
protected:
    void SetUp() override
    {
        m_keys = m_root.AddFolder(L"keys");
        m_appData = m_root.AddFolder(L"appdata");
        ::SetEnvironmentVariableW(L"APPDATA", m_appData.c_str());
        ASSERT_TRUE(RunScriptOnHost(m_root.Path(), m_keys,
                                    L"minisign -G -W -p mk.pub -s mk.key && minisign -G -W -p other.pub -s other.key && ssh-keygen -q -t ed25519 -N '' -C release@example -f ed25519"))
            << "minisign and ssh-keygen are needed";
    }
    void TearDown() override { ::SetEnvironmentVariableW(L"APPDATA", nullptr); }

    // A release folder named `name` whose SHA256SUMS `script` then signs
    // (run there on the host; the keys are in ../keys).
    std::wstring Release(const std::wstring& name, const std::wstring& script)
    {
        const std::wstring release = m_root.AddFolder(name);
        WriteFileBytes(release + L"\\app.zip", "123456789");
        WriteFileBytes(release + L"\\core.zip", "abc");
        EXPECT_TRUE(RunScriptOnHost(m_root.Path(), release, L"sha256sum app.zip core.zip > SHA256SUMS" +
                                                                (script.empty() ? L"" : L" && " + script)));
        return release + L"\\SHA256SUMS";
    }
    std::wstring TrustedKeys() { return RunFilecrc({L"trust", L"--list"}).out; }
    std::wstring Colour(Window& window, int id) { return window.Program().Ask(ProbeTextColour, window.Program().Control(id)); }

    TempFolder m_root;
    std::wstring m_keys;
    std::wstring m_appData;
};

TEST_F(SignedListWindow, ShowsTheSignatureLineAsTheConsoleToolTellsIt)
{
    struct Case {
        const wchar_t* name;
        const wchar_t* script; // signs, and perhaps changes, the list
        bool trusted;          // mk.pub trusted with filecrc trust
        const wchar_t* line;   // how the line begins
        std::wstring verdict;
        std::wstring colour;
        bool trustOffered; // 信任此密钥… shown
    };
    const std::wstring gray = Hex(::GetSysColor(COLOR_GRAYTEXT));
    const wchar_t* const sign = L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'release 1.0'";
    const Case cases[] = {
        {L"unsigned", L"", false, L"清单未签名", L"校验通过！", gray, false},
        {L"signed", sign, true, L"签名有效：minisign 签名，签名者 release 1.0，密钥 ", kPassedSigned, kGreen, false},
        {L"tampered", L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'release 1.0' && echo '# changed' >> SHA256SUMS",
         true, L"签名 ", kCannotVerify, kRed, false},
        {L"unknown signer", sign, false, L"签名 ", kCannotVerify, kRed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf8(c.name));
        const std::wstring list = Release(c.name, c.script);
        // Each case trusts keys of its own.
        const std::wstring appData = m_root.AddFolder(std::wstring(L"appdata ") + c.name);
        ::SetEnvironmentVariableW(L"APPDATA", appData.c_str());
        if (c.trusted) {
            ASSERT_EQ(RunFilecrc({L"trust", m_keys + L"\\mk.pub"}).exitCode, 0u);
        }
        const ToolRun console = RunFilecrc({L"verify", list});
        Window window(Quoted(list));
        ASSERT_TRUE(window.WaitUntilDone());
        const std::wstring line = window.Text(IDC_SIGNATURE);
        EXPECT_EQ(line.rfind(c.line, 0), 0u) << line;
        // In the console's words: its first line for a valid signature, its
        // refusal for a list refused (an unsigned list it does not mention).
        if (console.exitCode == 2) {
            EXPECT_EQ(line, FirstLine(console.err));
        } else if (c.trusted) {
            EXPECT_EQ(line, FirstLine(console.out));
        }
        EXPECT_EQ(window.Text(IDC_VERDICT), c.verdict);
        EXPECT_EQ(Colour(window, IDC_SIGNATURE), c.colour);
        // A refused list is refused before any file is read; only a
        // signature refused for its key offers to trust one.
        EXPECT_EQ(window.ShownRows().empty(), c.verdict == kCannotVerify);
        EXPECT_TRUE(Shown(window, IDC_SIGNATURE));
        EXPECT_EQ(Shown(window, IDC_TRUST_KEY), c.trustOffered);
    }
}

TEST_F(SignedListWindow, TellsTheSignatureBeforeAnyFileIsReadAndNotForOneFile)
{
    // A list of one large file, signed by a trusted key: while the file is
    // read, the signature is already told.
    const std::wstring release = m_root.AddFolder(L"large");
    m_root.AddSparseFile(L"large\\big.zip", 64LL << 30);
    ASSERT_TRUE(RunScriptOnHost(m_root.Path(), release,
                                L"printf '%064d  big.zip\\n' 0 > SHA256SUMS && "
                                L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'large 1.0'"));
    ASSERT_EQ(RunFilecrc({L"trust", m_keys + L"\\mk.pub"}).exitCode, 0u);
    {
        Window window(Quoted(release + L"\\SHA256SUMS"));
        ASSERT_TRUE(WaitFor([&] { return window.Text(IDC_PROGRESS_TEXT).find(L"big.zip") != std::wstring::npos; }));
        EXPECT_EQ(window.Text(IDC_SIGNATURE).rfind(L"签名有效：minisign 签名，签名者 large 1.0，密钥 ", 0), 0u)
            << window.Text(IDC_SIGNATURE);
        EXPECT_EQ(window.Text(IDC_VERDICT), L"");
        window.Program().Click(IDC_STOP);
        ASSERT_TRUE(window.WaitUntilDone());
        EXPECT_NE(window.Text(IDC_VERDICT), kPassedSigned);
    }
    // A file shown alone has no list, so no signature line.
    Window window(L"--one-file " + Quoted(release + L"\\SHA256SUMS"));
    ASSERT_TRUE(WaitFor([&] { return ::IsWindowVisible(::GetDlgItem(window.Program().Dialog(), IDC_ONE_FILE_VIEW)) != FALSE; }));
    EXPECT_FALSE(Shown(window, IDC_SIGNATURE));
    EXPECT_FALSE(Shown(window, IDC_TRUST_KEY));
}

TEST_F(SignedListWindow, TrustsTheKeyThatSignedOnlyOnTheUsersWord)
{
    // Signed by a key not trusted: an SSH signature carries its key; a
    // minisign key lies beside the list, as publishers put it there, or
    // beside the filecrc.txt of a release ZIP, signed in the ZIP; or the
    // user names the key's file (another key's file is refused). The
    // fingerprint as each tool prints it: ssh-keygen -l; minisign's key id
    // (upper case, no leading zeros) in lower case, all 16 digits.
    ASSERT_TRUE(RunScriptOnHost(m_root.Path(), m_keys,
                                L"ssh-keygen -l -f ed25519.pub | cut -d' ' -f2 | tr -d '\\n' > ssh.fp && "
                                L"sed -n '1s/.* key //p' mk.pub | tr -d '\\r\\n' > mk.fp"));
    std::string minisignId = ReadFileBytes(m_keys + L"\\mk.fp");
    minisignId.insert(0, 16 - std::min<size_t>(minisignId.size(), 16), '0');
    for (char& digit : minisignId)
        digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    struct Case {
        const wchar_t* name;
        const wchar_t* script;
        bool zip;    // the folder stamped, then its filecrc.txt signed and packed in NAME.zip
        bool chosen; // the key's file named in the open dialog
        std::wstring fingerprint;
        std::wstring signer; // as the question names it
    };
    const Case cases[] = {
        {L"ssh", L"ssh-keygen -q -Y sign -f ../keys/ed25519 -n file SHA256SUMS", false, false,
         Wide(ReadFileBytes(m_keys + L"\\ssh.fp")), L"签名者：（未注明）"},
        {L"minisign", L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'release 1.0' && cp ../keys/mk.pub minisign.pub",
         false, false, Wide(minisignId), L"签名者：minisign public key "},
        {L"chosen", L"minisign -S -s ../keys/mk.key -m SHA256SUMS -t 'release 1.0'", false, true, Wide(minisignId),
         L"签名者：minisign public key "},
        {L"zip", L"minisign -S -s ../keys/mk.key -m filecrc.txt -t 'stamped 1.0' && cp ../keys/mk.pub minisign.pub && "
                 L"python3 -c \"import zipfile; z = zipfile.ZipFile('../zip.zip', 'w'); [z.write(n, 'rel/' + n) for n in "
                 L"('app.zip', 'core.zip', 'filecrc.txt', 'filecrc.txt.minisig', 'minisign.pub')]\"",
         true, false, Wide(minisignId), L"签名者：minisign public key "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << Utf8(c.name));
        std::wstring path = Release(c.name, c.zip ? L"" : c.script);
        if (c.zip) {
            const std::wstring folder = m_root.Child(c.name);
            ASSERT_EQ(RunFilecrc({L"generate", folder, L"--version", L"1.0"}).exitCode, 0u);
            ASSERT_TRUE(RunScriptOnHost(m_root.Path(), folder, c.script));
            path = m_root.Child(std::wstring(c.name) + L".zip");
        }
        const std::wstring appData = m_root.AddFolder(std::wstring(L"appdata ") + c.name);
        ::SetEnvironmentVariableW(L"APPDATA", appData.c_str());
        Window window(Quoted(path));
        ASSERT_TRUE(window.WaitUntilDone());
        EXPECT_EQ(window.Text(IDC_VERDICT), kCannotVerify);
        EXPECT_NE(window.Text(IDC_SIGNATURE).find(c.fingerprint), std::wstring::npos) << window.Text(IDC_SIGNATURE);
        ASSERT_TRUE(Shown(window, IDC_TRUST_KEY));
        // The key's file named in the open dialog, where the check did not find the key.
        const auto choose = [&](const std::wstring& file) {
            const HWND dialog = window.Program().WaitForOtherDialog();
            ASSERT_NE(dialog, nullptr) << "no open dialog";
            ::SendMessageW(::GetDlgItem(dialog, 0x47C), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(file.c_str())); // cmb13
            ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
            EXPECT_TRUE(ProgramDriver::WaitUntilClosed(dialog));
        };
        if (c.chosen) {
            window.Program().Click(IDC_TRUST_KEY);
            ASSERT_NO_FATAL_FAILURE(choose(m_keys + L"\\other.pub"));
            const std::vector<std::wstring> refused = window.Program().DismissMessageBoxes();
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_NE(refused[0].find(L"不是这份清单的签名密钥"), std::wstring::npos) << refused[0];
            EXPECT_EQ(TrustedKeys(), L"还没有信任任何密钥\r\n");
        }
        if (c.name == std::wstring(L"ssh"))
            ProgramDriver::Screenshot(L"filecrcw-untrusted-ssh");
        // No: nothing is trusted, the list stays refused.
        window.Program().Click(IDC_TRUST_KEY);
        if (c.chosen) {
            ASSERT_NO_FATAL_FAILURE(choose(m_keys + L"\\mk.pub"));
        }
        MessageBoxSeen box = window.Program().WaitForMessageBox();
        ASSERT_TRUE(box.hwnd);
        EXPECT_NE(box.text.find(c.fingerprint), std::wstring::npos) << box.text;
        EXPECT_NE(box.text.find(c.signer), std::wstring::npos) << box.text;
        ::PostMessageW(box.hwnd, WM_COMMAND, IDNO, 0);
        ASSERT_TRUE(ProgramDriver::WaitUntilClosed(box.hwnd));
        EXPECT_EQ(TrustedKeys(), L"还没有信任任何密钥\r\n");
        EXPECT_EQ(window.Text(IDC_VERDICT), kCannotVerify);
        // Yes: the key is kept as filecrc trust keeps it, the list checked
        // again and now passed as signed.
        window.Program().Click(IDC_TRUST_KEY);
        if (c.chosen) {
            ASSERT_NO_FATAL_FAILURE(choose(m_keys + L"\\mk.pub"));
        }
        box = window.Program().WaitForMessageBox();
        ASSERT_TRUE(box.hwnd);
        ::PostMessageW(box.hwnd, WM_COMMAND, IDYES, 0);
        ASSERT_TRUE(ProgramDriver::WaitUntilClosed(box.hwnd));
        EXPECT_TRUE(window.Program().WaitForText(IDC_VERDICT, kPassedSigned)) << window.Text(IDC_VERDICT);
        EXPECT_EQ(TrustedKeys().rfind(c.fingerprint + L"  ", 0), 0u) << TrustedKeys();
        EXPECT_EQ(window.Text(IDC_SIGNATURE).rfind(L"签名有效：", 0), 0u) << window.Text(IDC_SIGNATURE);
        EXPECT_EQ(Colour(window, IDC_SIGNATURE), kGreen);
        EXPECT_FALSE(Shown(window, IDC_TRUST_KEY));
        EXPECT_EQ(window.ShownRows().size(), 2u);
        if (c.name == std::wstring(L"minisign"))
            ProgramDriver::Screenshot(L"filecrcw-signed-minisign");
    }
}

} // namespace
