// Manifests that must be refused, with the line at fault and the reason the
// console tool gives: read by the core's parser tests and by the tool's.
#pragma once

#include "manifest/manifest_reader.h"
#include "temp_folder.h"

#include <string>
#include <vector>

struct MalformedManifest {
    const char* label;
    std::string bytes;
    ManifestFault fault;
    int line;
    const wchar_t* reason;
};

inline std::vector<MalformedManifest> MalformedManifests()
{
    const std::wstring v = L"Version:1.0";
    const std::wstring f = L"Folder:D:\\release";
    const wchar_t* badChecksum = L"校验和应为 1 到 10 位十进制数字，不带前导零，且不大于 4294967295";
    const wchar_t* unsafeName = L"文件名不能含有 \\ / : * ? \" < > | 或控制字符，也不能是 .、.. 或 CON、NUL 之类的设备名";
    const wchar_t* cutShort = L"此行没有以回车换行结束：清单不完整，可能在写入时被截断";
    auto entry = [&](const std::wstring& line) { return ManifestBytes({v, L"a.zip;1", line, f}); };
    return {
        {"empty file", "", ManifestFault::NoByteOrderMark, 1, L"缺少字节顺序标记 FF FE，不是 UTF-16LE 清单"},
        {"no byte order mark", Utf16Bytes(v + L"\r\n" + f + L"\r\n"), ManifestFault::NoByteOrderMark, 1,
         L"缺少字节顺序标记 FF FE，不是 UTF-16LE 清单"},
        {"big-endian mark", "\xFE\xFF" + Utf16Bytes(v + L"\r\n"), ManifestFault::NoByteOrderMark, 1,
         L"缺少字节顺序标记 FF FE，不是 UTF-16LE 清单"},
        {"odd byte count", ManifestBytes({v, L"a.zip;1"}) + "a", ManifestFault::OddByteCount, 3,
         L"字节数为奇数，最后一个 UTF-16 字符不完整"},
        {"byte order mark only", "\xFF\xFE", ManifestFault::VersionLineMissing, 1, L"缺少版本行：第一行应以“Version:”开头"},
        {"entry first", ManifestBytes({L"a.zip;1", v, f}), ManifestFault::VersionLineMissing, 1,
         L"缺少版本行：第一行应以“Version:”开头"},
        {"lower-case key", ManifestBytes({L"version:1.0", f}), ManifestFault::VersionLineMissing, 1,
         L"缺少版本行：第一行应以“Version:”开头"},
        {"empty version", ManifestBytes({L"Version:", f}), ManifestFault::VersionEmpty, 1, L"版本号为空"},
        {"second version line", ManifestBytes({v, L"a.zip;1", L"Version:2.0", f}), ManifestFault::VersionLineMisplaced, 3,
         L"版本行只能是第一行"},
        {"entry without separator", entry(L"b.zip 123"), ManifestFault::EntryWithoutSeparator, 3, L"文件行缺少分号“;”"},
        {"blank line", entry(L""), ManifestFault::EntryWithoutSeparator, 3, L"文件行缺少分号“;”"},
        {"no checksum", entry(L"b.zip;"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"letters in checksum", entry(L"b.zip;12a"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"signed checksum", entry(L"b.zip;-1"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"blank in checksum", entry(L"b.zip; 1"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"full-width digit", entry(L"b.zip;\xFF11"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"eleven digits", entry(L"b.zip;10000000000"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"leading zero", entry(L"b.zip;007"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"above 32 bits", entry(L"b.zip;4294967296"), ManifestFault::ChecksumInvalid, 3, badChecksum},
        {"empty name", entry(L";123"), ManifestFault::NameEmpty, 3, L"文件名为空"},
        {"parent path", entry(L"..\\secret.zip;1"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"slash", entry(L"sub/a.zip;1"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"drive-relative", entry(L"C:a.zip;1"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"stream", entry(L"a.zip:hidden;1"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"dot", entry(L".;0"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"dot dot", entry(L"..;0"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"device", entry(L"CON;0"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"device with extension", entry(L"nul .zip;0"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"control character", entry(std::wstring(L"a\x01.zip;1")), ManifestFault::NameUnsafe, 3, unsafeName},
        {"zero character in a name", entry(std::wstring(L"a.zip\0..\\x.zip;1", 16)), ManifestFault::NameUnsafe, 3,
         unsafeName},
        {"wildcard", entry(L"*.zip;1"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"character no file name holds", entry(L"a|b.zip;1"), ManifestFault::NameUnsafe, 3, unsafeName},
        {"name longer than a listing gives", entry(std::wstring(260, L'n') + L";1"), ManifestFault::NameTooLong, 3,
         L"文件名超过 259 个字符，文件夹中不会有这样的文件"},
        {"empty folder", ManifestBytes({v, L"Folder:"}), ManifestFault::FolderEmpty, 2, L"文件夹为空"},
        {"entry after folder", ManifestBytes({v, f, L"a.zip;1"}), ManifestFault::ContentAfterFolderLine, 3,
         L"文件夹行（Folder:）之后不应再有内容"},
        {"cut in an entry", ManifestBytes({v, L"a.zip;1"}) + Utf16Bytes(L"b.zi"), ManifestFault::LineUnterminated, 3,
         cutShort},
        {"cut in the folder line", ManifestBytes({v}) + Utf16Bytes(f), ManifestFault::LineUnterminated, 2, cutShort},
        {"line feeds only", "\xFF\xFE" + Utf16Bytes(v + L"\n" + f + L"\n"), ManifestFault::LineUnterminated, 1, cutShort},
        {"no folder line", ManifestBytes({v, L"a.zip;1"}), ManifestFault::FolderLineMissing, 2,
         L"缺少文件夹行（Folder:）：清单不完整，可能在写入时被截断"},
    };
}
