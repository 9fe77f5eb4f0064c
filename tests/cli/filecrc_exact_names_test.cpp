// A listed name is checked against the file of exactly that name. The
// system's path rules drop a name's trailing dots and blanks ("app.zip."
// and "app.zip " are app.zip to them), but NTFS holds such files beside
// app.zip (made through "\\?\" paths, by WSL, Cygwin or an extractor), and so
// does the host's file system under Wine. Every command reads, stamps and
// publishes the file the name spells, never its neighbour: verdicts held
// against what sha256sum says of the same names on the host.
#include "filecrc_runner.h"
#include "temp_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <string>
#include <vector>

namespace {

using nlohmann::json;

// Each file's bytes, and their CRC-32 and SHA-256.
struct Contents {
    const char* bytes;
    const wchar_t* crc;     // decimal, as a manifest holds it
    const char* crcHex;     // as an SFV file holds it
    const char* sha256;
};
const Contents kApp = {"123456789", L"3421780262", "CBF43926",
                       "15e2b0d3c33891ebb0f1ef609ec419420c20e320ce94c65fbc8c3312448eb225"};
const Contents kDot = {"abc", L"891568578", "352441C2",
                       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"};
const Contents kBlank = {"blank", L"1009501285", "3C2BC465",
                         "ff71cf74abb3ccb005b8b64371725db15edc42c1ad33413bbe561b2da3c85ef9"};

// A release folder holding app.zip and, made on the host, "app.zip." and
// "app.zip " with other bytes; sub\x.zip as app.zip, and "sub.\x.zip" as
// "app.zip.".
class ExactNames : public testing::Test {
protected:
    void SetUp() override
    {
        m_release = m_root.AddFolder(L"rel");
        WriteFileBytes(Path(L"app.zip"), kApp.bytes);
        ASSERT_TRUE(RunScriptOnHost(m_root.Path(), m_release,
                                    L"printf abc > 'app.zip.' && printf blank > 'app.zip ' && mkdir sub sub. && "
                                    L"printf 123456789 > sub/x.zip && printf abc > sub./x.zip"));
        ASSERT_EQ(ReadFileBytes(L"\\\\?\\" + Path(L"app.zip.")), kDot.bytes) << "the host made no app.zip.";
    }

    std::wstring Path(const std::wstring& name) const { return m_release + L"\\" + name; }

    // filecrc verify ARGUMENTS --json: each listed file's status by name.
    std::map<std::string, std::string> Verdicts(const std::vector<std::wstring>& arguments, DWORD& exitCode) const
    {
        std::vector<std::wstring> command = {L"verify"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        command.push_back(L"--json");
        const ToolRun run = RunFilecrc(command);
        exitCode = run.exitCode;
        const json document = json::parse(run.outBytes, nullptr, false);
        std::map<std::string, std::string> verdicts;
        if (!document.is_object() || !document.contains("files"))
            return verdicts;
        for (const json& file : document.at("files"))
            verdicts[file.at("name").get<std::string>()] = file.at("status").get<std::string>();
        return verdicts;
    }

    TempFolder m_root;
    std::wstring m_release;
};

TEST_F(ExactNames, EachListReadsTheFileItsNameSpells)
{
    // Each list gives "app.zip." its own checksum and "app.zip " (and
    // "sub.\x.zip") app.zip's: read from app.zip, the first would change
    // and the second match.
    const std::string app = kApp.sha256;
    struct Case {
        const wchar_t* list; // written in the release folder; empty: its filecrc.txt
        std::string bytes;
        std::map<std::string, std::string> verdicts;
    };
    const Case cases[] = {
        {L"filecrc.txt",
         ManifestBytes({L"Version:1.0", L"app.zip;" + std::wstring(kApp.crc), L"app.zip.;" + std::wstring(kDot.crc),
                        L"app.zip ;" + std::wstring(kApp.crc), L"Folder:D:\\rel"}),
         {{"app.zip", "matching"}, {"app.zip.", "matching"}, {"app.zip ", "changed"}}},
        {L"list.sfv",
         std::string("app.zip ") + kApp.crcHex + "\r\napp.zip. " + kDot.crcHex + "\r\nsub/x.zip " + kApp.crcHex +
             "\r\nsub./x.zip " + kApp.crcHex + "\r\n",
         {{"app.zip", "matching"}, {"app.zip.", "matching"}, {"sub\\x.zip", "matching"}, {"sub.\\x.zip", "changed"}}},
        {L"SHA256SUMS",
         app + "  app.zip\n" + kDot.sha256 + "  app.zip.\n" + app + "  app.zip \n" + app + "  sub/x.zip\n" + app +
             "  sub./x.zip\n",
         {{"app.zip", "matching"},
          {"app.zip.", "matching"},
          {"app.zip ", "changed"},
          {"sub\\x.zip", "matching"},
          {"sub.\\x.zip", "changed"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(Utf8(c.list)));
        WriteFileBytes(Path(c.list), c.bytes);
        DWORD exitCode = 0;
        const bool folder = std::wstring(c.list) == L"filecrc.txt";
        EXPECT_EQ(Verdicts({folder ? m_release : Path(c.list)}, exitCode), c.verdicts);
        EXPECT_EQ(exitCode, 1u);
        // In the extended-length form the same list gives the same verdicts.
        EXPECT_EQ(Verdicts({L"\\\\?\\" + (folder ? m_release : Path(c.list))}, exitCode), c.verdicts);
        EXPECT_EQ(exitCode, 1u);
    }

    // sha256sum on the host reads the same names as the digest list does.
    ASSERT_TRUE(RunScriptOnHost(m_root.Path(), m_release,
                                L"LC_ALL=C.UTF-8 sha256sum -c SHA256SUMS > host.out 2>/dev/null; echo $? > host.rc"));
    EXPECT_EQ(ReadFileBytes(Path(L"host.out")),
              "app.zip: OK\napp.zip.: OK\napp.zip : FAILED\nsub/x.zip: OK\nsub./x.zip: FAILED\n");

    // One file against a digest given: the file of exactly that name.
    const struct {
        const wchar_t* name;
        const char* digest;
        DWORD exitCode;
    } given[] = {{L"app.zip.", kDot.sha256, 0}, {L"app.zip.", kApp.sha256, 1}, {L"app.zip ", kApp.sha256, 1},
                 {L"app.zip ", kBlank.sha256, 0}};
    for (const auto& g : given) {
        const ToolRun run = RunFilecrc({L"verify", Path(g.name), L"--digest", std::wstring(g.digest, g.digest + 64)});
        EXPECT_EQ(run.exitCode, g.exitCode) << Utf8(g.name) << " " << g.digest << ": " << Utf8(run.out);
    }
}

TEST_F(ExactNames, GenerateStampsAndExportPublishesEachFilesOwnBytes)
{
    const ToolRun generated = RunFilecrc({L"generate", m_release, L"--version", L"1.0", L"--json"});
    ASSERT_EQ(generated.exitCode, 0u) << Utf8(generated.err);
    std::map<std::string, uint32_t> stamped;
    const json document = json::parse(generated.outBytes);
    for (const json& file : document.at("files"))
        stamped[file.at("name").get<std::string>()] = file.at("crc").get<uint32_t>();
    EXPECT_EQ(stamped, (std::map<std::string, uint32_t>{
                           {"app.zip", 3421780262u}, {"app.zip.", 891568578u}, {"app.zip ", 1009501285u}}))
        << generated.outBytes;
    DWORD exitCode = 1;
    EXPECT_EQ(Verdicts({m_release}, exitCode),
              (std::map<std::string, std::string>{
                  {"app.zip", "matching"}, {"app.zip.", "matching"}, {"app.zip ", "matching"}}));
    EXPECT_EQ(exitCode, 0u);

    const ToolRun exported = RunFilecrc({L"export", m_release, Path(L"SHA256SUMS")});
    ASSERT_EQ(exported.exitCode, 0u) << Utf8(exported.err);
    ASSERT_TRUE(RunScriptOnHost(m_root.Path(), m_release,
                                L"LC_ALL=C.UTF-8 sha256sum -c SHA256SUMS > host.out 2>/dev/null; echo $? > host.rc"));
    EXPECT_EQ(ReadFileBytes(Path(L"host.rc")), "0\n") << ReadFileBytes(Path(L"host.out"));
    EXPECT_NE(ReadFileBytes(Path(L"host.out")).find("app.zip.: OK\n"), std::string::npos)
        << ReadFileBytes(Path(L"host.out"));
}

// A list of nothing verifies nothing, and no checker takes it: export writes
// none, and the output stays as it was.
TEST(Export, OfAManifestListingNoFileWritesNothing)
{
    TempFolder release;
    release.AddFile(L"filecrc.txt", ManifestBytes({L"Version:1.0", L"Folder:D:\\rel"}));
    for (const wchar_t* out : {L"list.sfv", L"SHA256SUMS"}) {
        const std::wstring target = release.AddFile(out, "an older list");
        const ToolRun run = RunFilecrc({L"export", release.Path(), target});
        EXPECT_EQ(run.exitCode, 2u) << Utf8(out);
        EXPECT_EQ(run.out, L"");
        EXPECT_EQ(run.err, release.Child(L"filecrc.txt") + L" 中没有列出任何文件，没有可供校验的内容：未导出，" + target +
                               L" 保持原样\r\n");
        EXPECT_EQ(ReadFileBytes(target), "an older list");
    }
}

} // namespace
