// Checks of the shipped 32-bit Quillfen.exe itself: its PE header, what it
// imports, and its resources (dialog templates, strings, version, manifest,
// icon), read from the file without running it.
#include "framework/afx_ids.h"
#include "program_tests_main.h"
#include "res/resource.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

std::wstring g_productPath;
std::wstring g_consoleToolPath;
std::wstring g_windowPath;

namespace {

// ---- the executable file -------------------------------------------------

struct PeImage {
    std::string bytes;
    const IMAGE_NT_HEADERS32* nt = nullptr;

    explicit PeImage(const std::wstring& path) : bytes(ReadFileBytes(path))
    {
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        if (bytes.size() > sizeof(IMAGE_DOS_HEADER) && dos->e_magic == IMAGE_DOS_SIGNATURE)
            nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + dos->e_lfanew);
    }

    // The file offset of a relative virtual address.
    size_t Offset(DWORD rva) const
    {
        const auto* section = IMAGE_FIRST_SECTION(nt);
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i, ++section)
            if (rva >= section->VirtualAddress && rva < section->VirtualAddress + section->Misc.VirtualSize)
                return rva - section->VirtualAddress + section->PointerToRawData;
        return 0;
    }

    std::set<std::string> ImportedDlls() const
    {
        std::set<std::string> names;
        const DWORD rva = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT].VirtualAddress;
        for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(bytes.data() + Offset(rva)); entry->Name != 0; ++entry) {
            std::string name = bytes.data() + Offset(entry->Name);
            for (char& ch : name)
                ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
            names.insert(name);
        }
        return names;
    }
};

// Only libraries that every Windows system has.
void ExpectSystemImportsOnly(const PeImage& image)
{
    const std::set<std::string> system = {"kernel32.dll", "user32.dll", "gdi32.dll",    "comctl32.dll", "shell32.dll",
                                          "ole32.dll",    "msvcrt.dll", "advapi32.dll", "comdlg32.dll", "shlwapi.dll"};
    const std::set<std::string> imported = image.ImportedDlls();
    EXPECT_FALSE(imported.empty());
    for (const std::string& dll : imported)
        EXPECT_TRUE(system.count(dll)) << dll << " is not a system library";
}

void ExpectI386(const PeImage& image, WORD subsystem)
{
    ASSERT_NE(image.nt, nullptr) << "not a PE file";
    EXPECT_EQ(image.nt->FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(image.nt->OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(image.nt->OptionalHeader.Subsystem, subsystem);
    EXPECT_TRUE(image.nt->FileHeader.Characteristics & IMAGE_FILE_LARGE_ADDRESS_AWARE)
        << "a 32-bit program needs more than 2 GB of address space for a release file of 2 GiB";
}

// The dialog and the verifying window.
TEST(Product, IsA32BitGuiProgramImportingOnlySystemLibraries)
{
    for (const std::wstring& path : {g_productPath, g_windowPath}) {
        SCOPED_TRACE(testing::PrintToString(path));
        const PeImage image(path);
        ExpectI386(image, IMAGE_SUBSYSTEM_WINDOWS_GUI);
        if (image.nt)
            ExpectSystemImportsOnly(image);
    }
}

TEST(Product, ConsoleToolIsA32BitConsoleProgramImportingOnlySystemLibraries)
{
    const PeImage image(g_consoleToolPath);
    ExpectI386(image, IMAGE_SUBSYSTEM_WINDOWS_CUI);
    if (image.nt) {
        ExpectSystemImportsOnly(image);
        // Every process that loads user32 pays for it at its start (under
        // Wine about 30 ms, a tenth of stamping a 1 GiB folder): the console
        // tool has no window and loads none.
        EXPECT_EQ(image.ImportedDlls(), (std::set<std::string>{"kernel32.dll", "msvcrt.dll"}));
    }
}

// Two builds of the same sources give the same bytes: no link time stamp,
// no path of the tree it was built in, neither as it is written nor made a
// symbol's name (each character but letters and digits an underscore, as
// dlltool names an import library's symbols after its path).
TEST(Product, TheProgramsCarryNoLinkTimeAndNoBuildPath)
{
    std::string symbol = QUILLFEN_SOURCE_DIR;
    for (char& c : symbol)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    for (const std::wstring& path : {g_productPath, g_consoleToolPath, g_windowPath}) {
        const PeImage image(path);
        ASSERT_NE(image.nt, nullptr) << "not a PE file";
        EXPECT_EQ(image.nt->FileHeader.TimeDateStamp, 0u) << testing::PrintToString(path);
        EXPECT_EQ(image.bytes.find(QUILLFEN_SOURCE_DIR), std::string::npos) << testing::PrintToString(path);
        EXPECT_EQ(image.bytes.find(symbol), std::string::npos) << testing::PrintToString(path);
    }
}

// ---- resources -------------------------------------------------------------

class ProductResources : public testing::Test {
protected:
    void SetUp() override { Load(g_productPath); }
    void Load(const std::wstring& path)
    {
        if (m_module)
            ::FreeLibrary(m_module);
        m_module = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(m_module, nullptr) << "cannot load the executable as a data file";
    }
    void TearDown() override
    {
        if (m_module)
            ::FreeLibrary(m_module);
    }

    std::string Resource(LPCWSTR type, LPCWSTR name) const
    {
        HRSRC found = ::FindResourceW(m_module, name, type);
        if (found == nullptr)
            return {};
        const auto* data = static_cast<const char*>(::LockResource(::LoadResource(m_module, found)));
        return std::string(data, ::SizeofResource(m_module, found));
    }

    bool HasString(UINT id) const
    {
        const wchar_t* text = nullptr;
        return ::LoadStringW(m_module, id, reinterpret_cast<LPWSTR>(&text), 0) > 0;
    }
    std::wstring String(UINT id) const
    {
        const wchar_t* text = nullptr;
        const int length = ::LoadStringW(m_module, id, reinterpret_cast<LPWSTR>(&text), 0);
        return length > 0 ? std::wstring(text, static_cast<size_t>(length)) : std::wstring(L"<missing>");
    }

    HMODULE m_module = nullptr;
};

// Reads an extended dialog template field by field.
class TemplateReader {
public:
    explicit TemplateReader(const std::string& bytes) : m_bytes(bytes) {}

    template <typename T>
    T Take()
    {
        T value{};
        if (m_at + sizeof(T) <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return value;
    }
    // A string, or an ordinal written as "#n".
    std::wstring TakeNameOrOrdinal()
    {
        if (Peek() == 0xFFFF) {
            Take<WORD>();
            return L"#" + std::to_wstring(Take<WORD>());
        }
        return TakeString();
    }
    std::wstring TakeString()
    {
        std::wstring text;
        for (WORD unit = Take<WORD>(); unit != 0 && m_at <= m_bytes.size(); unit = Take<WORD>())
            text += static_cast<wchar_t>(unit);
        return text;
    }
    void AlignTo4() { m_at = (m_at + 3) & ~size_t(3); }

private:
    WORD Peek() const
    {
        WORD value = 0;
        if (m_at + 2 <= m_bytes.size())
            std::memcpy(&value, m_bytes.data() + m_at, 2);
        return value;
    }

    const std::string& m_bytes;
    size_t m_at = 0;
};

// One control of a dialog template, as the resource holds it.
struct TemplateControl {
    DWORD style;
    DWORD exStyle;
    short x, y, cx, cy;
    int id;
    std::wstring windowClass;
    std::wstring text;

    bool operator==(const TemplateControl& o) const
    {
        return style == o.style && exStyle == o.exStyle && x == o.x && y == o.y && cx == o.cx && cy == o.cy && id == o.id &&
               windowClass == o.windowClass && text == o.text;
    }
};

void PrintTo(const TemplateControl& c, std::ostream* os)
{
    *os << "{style 0x" << std::hex << c.style << ", ex 0x" << c.exStyle << std::dec << ", " << c.x << "," << c.y << " "
        << c.cx << "x" << c.cy << ", id " << c.id << ", class " << testing::PrintToString(c.windowClass) << ", text "
        << testing::PrintToString(c.text) << "}";
}

// An extended dialog template read back from the resources.
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::wstring menu, windowClass, caption;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::wstring font;
    std::vector<TemplateControl> controls;
};

DialogTemplate ParseDialog(const std::string& bytes)
{
    TemplateReader in(bytes);
    DialogTemplate dialog;
    EXPECT_EQ(in.Take<WORD>(), 1) << "extended template version";
    EXPECT_EQ(in.Take<WORD>(), 0xFFFF) << "extended template signature";
    EXPECT_EQ(in.Take<DWORD>(), 0u) << "help id";
    dialog.exStyle = in.Take<DWORD>();
    dialog.style = in.Take<DWORD>();
    const WORD count = in.Take<WORD>();
    dialog.x = in.Take<short>();
    dialog.y = in.Take<short>();
    dialog.cx = in.Take<short>();
    dialog.cy = in.Take<short>();
    dialog.menu = in.TakeNameOrOrdinal();
    dialog.windowClass = in.TakeNameOrOrdinal();
    dialog.caption = in.TakeString();
    dialog.pointSize = in.Take<WORD>();
    dialog.weight = in.Take<WORD>();
    dialog.italic = in.Take<BYTE>();
    dialog.charset = in.Take<BYTE>();
    dialog.font = in.TakeString();
    for (WORD i = 0; i < count; ++i) {
        in.AlignTo4();
        TemplateControl control{};
        EXPECT_EQ(in.Take<DWORD>(), 0u) << "control help id";
        control.exStyle = in.Take<DWORD>();
        control.style = in.Take<DWORD>();
        control.x = in.Take<short>();
        control.y = in.Take<short>();
        control.cx = in.Take<short>();
        control.cy = in.Take<short>();
        control.id = static_cast<int>(in.Take<DWORD>());
        control.windowClass = in.TakeNameOrOrdinal();
        control.text = in.TakeNameOrOrdinal();
        const WORD extra = in.Take<WORD>();
        for (WORD skip = 0; skip < extra; ++skip)
            in.Take<BYTE>();
        dialog.controls.push_back(control);
    }
    return dialog;
}

const std::wstring kButton = L"#128", kEdit = L"#129", kStatic = L"#130";

TEST_F(ProductResources, MainDialogTemplateIsExactlyAsDesigned)
{
    const DialogTemplate dialog = ParseDialog(Resource(RT_DIALOG, MAKEINTRESOURCEW(IDD_MAIN)));
    EXPECT_EQ(dialog.style, 0x90C800C8u); // popup, visible, caption, system menu, modal frame, font, fixed-sys
    EXPECT_EQ(dialog.exStyle, static_cast<DWORD>(WS_EX_APPWINDOW));
    EXPECT_EQ(dialog.x, 0);
    EXPECT_EQ(dialog.y, 0);
    EXPECT_EQ(dialog.cx, 225);
    EXPECT_EQ(dialog.cy, 158);
    EXPECT_EQ(dialog.menu, L"");
    EXPECT_EQ(dialog.windowClass, L"");
    EXPECT_EQ(dialog.caption, L"Quillfen");
    EXPECT_EQ(dialog.pointSize, 9);
    EXPECT_EQ(dialog.weight, 0);
    EXPECT_EQ(dialog.italic, 0);
    EXPECT_EQ(dialog.charset, 1);
    EXPECT_EQ(dialog.font, L"MS Shell Dlg");

    const std::vector<TemplateControl> expected = {
        {0x50010001, 0, 49, 103, 50, 18, IDOK, kButton, L"生成CRC文件"},
        {0x50010000, 0, 134, 103, 50, 18, IDCANCEL, kButton, L"取消"},
        {0x50020000, 0, 25, 71, 47, 8, IDC_STATIC, kStatic, L"CRC文件目录："},
        {0x50810080, 0, 73, 69, 85, 14, IDC_FOLDER, kEdit, L""},
        {0x50010000, 0, 164, 69, 45, 14, IDC_BROWSE, kButton, L"打开"},
        {0x50020009, 0, 35, 20, 54, 10, IDC_TYPE_ZIP, kButton, L"生成ZIP文件"},
        {0x50000009, 0, 120, 20, 81, 10, IDC_TYPE_DLLEXE, kButton, L"生成DLL和EXE的文件"},
        {0x50020000, 0, 30, 47, 42, 8, IDC_STATIC, kStatic, L"软件版本号："},
        {0x50810080, 0, 73, 44, 85, 14, IDC_VERSION, kEdit, L""},
    };
    EXPECT_EQ(dialog.controls, expected);
}

TEST_F(ProductResources, AboutBoxTemplateIsExactlyAsDesigned)
{
    const DialogTemplate dialog = ParseDialog(Resource(RT_DIALOG, MAKEINTRESOURCEW(IDD_ABOUT)));
    EXPECT_EQ(dialog.style, 0x80C800C8u); // as the main dialog, but not visible
    EXPECT_EQ(dialog.exStyle, 0u);
    EXPECT_EQ(dialog.cx, 170);
    EXPECT_EQ(dialog.cy, 62);
    EXPECT_EQ(dialog.caption, L"关于 Quillfen");
    EXPECT_EQ(dialog.font, L"MS Shell Dlg");
    EXPECT_EQ(dialog.charset, 1);
    ASSERT_EQ(dialog.controls.size(), 4u);
    EXPECT_EQ(dialog.controls[0], (TemplateControl{0x50000003, 0, 14, 14, 21, 20, IDC_STATIC, kStatic, L"#" + std::to_wstring(IDI_APP)}));
    EXPECT_EQ(dialog.controls[1], (TemplateControl{0x50020080, 0, 42, 14, 114, 8, IDC_STATIC, kStatic, L"Quillfen，1.0 版"}));
    EXPECT_EQ(dialog.controls[2].style, 0x50020000u);
    EXPECT_FALSE(dialog.controls[2].text.empty()) << "a notice line";
    EXPECT_EQ(dialog.controls[3], (TemplateControl{0x50030001, 0, 113, 41, 50, 14, IDOK, kButton, L"确定"}));
    EXPECT_EQ(String(IDS_ABOUT_MENU), L"关于 Quillfen(&A)...");
}

TEST_F(ProductResources, IconHasThirteenImagesOfTheDesignedSizesAndDepths)
{
#pragma pack(push, 2)
    struct GroupEntry {
        BYTE width, height, colours, reserved;
        WORD planes, bitCount;
        DWORD bytes;
        WORD id;
    };
#pragma pack(pop)
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(IDI_APP));
    ASSERT_GE(group.size(), 6u);
    WORD count = 0;
    std::memcpy(&count, group.data() + 4, 2);
    ASSERT_EQ(count, 13);
    ASSERT_EQ(group.size(), 6 + 13 * sizeof(GroupEntry));
    const struct {
        int size;
        int bits;
    } expected[] = {{48, 4}, {32, 4}, {24, 4}, {16, 4}, {48, 8}, {32, 8}, {24, 8}, {16, 8},
                    {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
    for (int i = 0; i < 13; ++i) {
        GroupEntry entry{};
        std::memcpy(&entry, group.data() + 6 + i * sizeof(GroupEntry), sizeof entry);
        const int width = entry.width == 0 ? 256 : entry.width;
        EXPECT_EQ(width, expected[i].size) << "image " << i + 1;
        EXPECT_EQ(entry.bitCount, expected[i].bits) << "image " << i + 1;
        const std::string image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
        const bool png = image.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
        EXPECT_EQ(png, expected[i].size == 256) << "image " << i + 1 << ": only the largest is a PNG";
    }
}

TEST_F(ProductResources, StringTableCarriesTheFrameworkTextsAndNoTitle)
{
    for (const std::wstring* executable : {&g_productPath, &g_consoleToolPath}) {
        Load(*executable);
        SCOPED_TRACE(testing::PrintToString(*executable));
        EXPECT_FALSE(HasString(AFX_IDS_APP_TITLE)) << "the title must come from the executable's name";
        EXPECT_EQ(String(AFX_IDS_UNNAMED_FILE), L"未命名的文件");
        EXPECT_EQ(String(AFX_IDP_FAILED_MEMORY_ALLOC), L"内存不足。");
        EXPECT_EQ(String(AFX_IDP_FAILED_TO_LAUNCH_HELP), L"启动帮助失败。");
        const wchar_t* causes[] = {
            L"未发生错误。",
            L"访问 %1 时发生未知错误。",
            L"没有找到 %1。",
            L"%1 包含错误的路径。",
            L"无法打开 %1，因为打开的文件太多。",
            L"对 %1 的访问被拒绝。",
            L"与 %1 相关联的文件句柄不正确。",
            L"无法删除 %1，因为它是当前目录。",
            L"该目录已满，无法创建 %1。",
            L"对 %1 进行查找失败。",
            L"访问 %1 时遇到硬件 I/O 错误。",
            L"访问 %1 时遇到共享冲突。",
            L"访问 %1 时遇到锁定冲突。",
            L"访问 %1 时磁盘已满。",
            L"试图访问 %1 时超过它的结尾。",
        };
        for (UINT cause = 0; cause < 15; ++cause)
            EXPECT_EQ(String(AFX_IDP_FILE_NONE + cause), causes[cause]) << cause;
        // The table is Chinese (PRC).
        EXPECT_NE(::FindResourceExW(m_module, RT_STRING, MAKEINTRESOURCEW(AFX_IDP_FILE_NONE / 16 + 1),
                                    MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)),
                  nullptr);
    }
}

TEST_F(ProductResources, VersionResourceNamesQuillfen1001)
{
    const std::string block = Resource(RT_VERSION, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(block.empty());
    std::vector<char> copy(block.begin(), block.end());
    copy.resize(copy.size() * 2); // VerQueryValue may need room beside the block

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT size = 0;
    ASSERT_TRUE(::VerQueryValueW(copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &size));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010000u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0u);
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileSubtype, 0u);
    EXPECT_EQ(fixed->dwFileDateMS | fixed->dwFileDateLS, 0u);

    const struct {
        const wchar_t* key;
        const wchar_t* value;
    } entries[] = {{L"FileVersion", L"1.0.0.1"},
                   {L"InternalName", L"Quillfen.exe"},
                   {L"OriginalFilename", L"Quillfen.exe"},
                   {L"ProductVersion", L"1.0.0.1"}};
    for (const auto& entry : entries) {
        wchar_t* value = nullptr;
        const std::wstring key = std::wstring(L"\\StringFileInfo\\080403a8\\") + entry.key;
        ASSERT_TRUE(::VerQueryValueW(copy.data(), key.c_str(), reinterpret_cast<void**>(&value), &size)) << entry.key;
        EXPECT_STREQ(value, entry.value);
    }
    DWORD* translation = nullptr;
    ASSERT_TRUE(::VerQueryValueW(copy.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &size));
    ASSERT_EQ(size, 4u);
    EXPECT_EQ(*translation, MAKELONG(0x0804, 936));
}

// A version resource, read through the system's version functions.
class VersionBlock {
public:
    explicit VersionBlock(const std::string& block) : m_copy(block.begin(), block.end())
    {
        m_copy.resize(m_copy.size() * 2); // VerQueryValue may need room beside the block
    }

    VS_FIXEDFILEINFO Fixed()
    {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT size = 0;
        if (!::VerQueryValueW(m_copy.data(), L"\\", reinterpret_cast<void**>(&fixed), &size) || size < sizeof *fixed)
            return {};
        return *fixed;
    }
    std::wstring String(const wchar_t* key)
    {
        wchar_t* value = nullptr;
        UINT size = 0;
        const std::wstring path = std::wstring(L"\\StringFileInfo\\080403a8\\") + key;
        return ::VerQueryValueW(m_copy.data(), path.c_str(), reinterpret_cast<void**>(&value), &size) ? value : L"<missing>";
    }

private:
    std::vector<char> m_copy;
};

TEST_F(ProductResources, ConsoleToolCarriesTheProductsVersionUnderItsOwnNames)
{
    VersionBlock product(Resource(RT_VERSION, MAKEINTRESOURCEW(1)));
    Load(g_consoleToolPath);
    const std::string toolBlock = Resource(RT_VERSION, MAKEINTRESOURCEW(1));
    ASSERT_FALSE(toolBlock.empty());
    VersionBlock tool(toolBlock);

    const VS_FIXEDFILEINFO productFixed = product.Fixed();
    const VS_FIXEDFILEINFO toolFixed = tool.Fixed();
    EXPECT_EQ(toolFixed.dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(std::memcmp(&productFixed, &toolFixed, sizeof productFixed), 0) << "versions, flags, type";
    for (const wchar_t* key : {L"CompanyName", L"FileVersion", L"LegalCopyright", L"ProductName", L"ProductVersion"})
        EXPECT_EQ(tool.String(key), product.String(key)) << testing::PrintToString(std::wstring(key));
    EXPECT_EQ(tool.String(L"InternalName"), L"filecrc.exe");
    EXPECT_EQ(tool.String(L"OriginalFilename"), L"filecrc.exe");
    EXPECT_EQ(tool.String(L"FileDescription"), L"Quillfen 发布文件 CRC 清单命令行工具");
    EXPECT_EQ(product.String(L"FileDescription"), L"Quillfen 发布文件 CRC 清单生成工具");
}

TEST_F(ProductResources, ManifestAsksForCommonControls6AsInvoker)
{
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const char* needle :
         {"xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"", "urn:schemas-microsoft-com:asm.v3",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", "type=\"win32\"",
          "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"", "processorArchitecture=\"x86\"",
          "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
}

// The console tool reaches paths of any length by their extended-length
// forms, and says so to a system that lets long-path-aware programs do
// without them; it has no windows to style.
TEST_F(ProductResources, ConsoleToolDeclaresItselfLongPathAwareAsInvoker)
{
    Load(g_consoleToolPath);
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const char* needle :
         {"xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"",
          "<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>",
          "xmlns:ws2=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"", "<ws2:longPathAware>true</ws2:longPathAware>"})
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
    EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
}

TEST_F(ProductResources, VerifyingWindowIsPerMonitorDpiAwareWithCommonControls6AsInvoker)
{
    Load(g_windowPath);
    const std::string manifest = Resource(RT_MANIFEST, MAKEINTRESOURCEW(1));
    for (const char* needle :
         {"<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>", "name=\"Microsoft.Windows.Common-Controls\"",
          "version=\"6.0.0.0\"", "processorArchitecture=\"x86\"",
          "<dpiAware xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">true/pm</dpiAware>",
          "<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2, PerMonitor</dpiAwareness>"})
        EXPECT_NE(manifest.find(needle), std::string::npos) << needle;
}

} // namespace

int main(int argc, char** argv)
{
    return RunProgramTests(argc, argv, {{"PATH-TO-32-BIT-Quillfen.exe", &g_productPath},
                                        {"PATH-TO-32-BIT-filecrc.exe", &g_consoleToolPath},
                                        {"PATH-TO-32-BIT-filecrcw.exe", &g_windowPath}});
}
