// The portable readers' needs, answered by the C++ library and iconv (the
// native build, where the fuzz targets run).
#include "formats/platform.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
// What a code page gives for bytes that are no character.
constexpr wchar_t kDefaultCharacter = L'?';

void AppendCodePoint(uint32_t point, std::wstring& name)
{
    if (point < 0x10000) {
        name.push_back(static_cast<wchar_t>(point));
        return;
    }
    point -= 0x10000;
    name.push_back(static_cast<wchar_t>(0xD800 + (point >> 10)));
    name.push_back(static_cast<wchar_t>(0xDC00 + (point & 0x3FF)));
}

// The length of the well-formed UTF-8 sequence at `at` (Unicode's table of
// well-formed byte sequences: no overlong forms, no surrogates, nothing past
// U+10FFFF), its code point in `point`; 0 when none begins there.
size_t Utf8Sequence(const unsigned char* at, size_t left, uint32_t& point)
{
    const unsigned char lead = at[0];
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    size_t length;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        point = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        point = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = at[i];
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return 0;
        point = point << 6 | (next & 0x3F);
    }
    return length;
}

bool DecodeUtf8(const unsigned char* text, size_t length, bool strict, std::wstring& name)
{
    for (size_t at = 0; at < length;) {
        uint32_t point = 0;
        const size_t taken = Utf8Sequence(text + at, length - at, point);
        if (taken == 0) {
            if (strict)
                return false;
            name.push_back(kReplacement);
            ++at;
            continue;
        }
        AppendCodePoint(point, name);
        at += taken;
    }
    return true;
}

// One conversion from a code page to UTF-16LE, opened once per thread.
class CodePage {
public:
    explicit CodePage(const char* name) : m_handle(iconv_open("UTF-16LE", name)) {}
    ~CodePage()
    {
        if (m_handle != reinterpret_cast<iconv_t>(-1))
            iconv_close(m_handle);
    }
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;

    bool Decode(const char* text, size_t length, bool strict, std::wstring& name)
    {
        if (m_handle == reinterpret_cast<iconv_t>(-1)) { // no converter: bytes as Latin-1
            for (size_t i = 0; i < length; ++i)
                name.push_back(static_cast<unsigned char>(text[i]));
            return true;
        }
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text);
        size_t inLeft = length;
        while (inLeft > 0) {
            char units[512];
            char* out = units;
            size_t outLeft = sizeof units;
            const size_t result = iconv(m_handle, &in, &inLeft, &out, &outLeft);
            const int error = result == static_cast<size_t>(-1) ? errno : 0;
            for (char* unit = units; unit + 1 < out; unit += 2)
                name.push_back(static_cast<wchar_t>(static_cast<unsigned char>(unit[0]) |
                                                    static_cast<unsigned char>(unit[1]) << 8));
            if (error == EILSEQ || error == EINVAL) { // no character here: the default one, then on
                if (strict)
                    return false;
                name.push_back(kDefaultCharacter);
                ++in;
                --inLeft;
                iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
            }
        }
        return true;
    }

private:
    iconv_t m_handle;
};

// The C.UTF-8 locale's case mapping, the closest to the invariant one.
locale_t UnicodeLocale()
{
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

} // namespace

void RaiseOutOfMemory()
{
    throw std::bad_alloc();
}

struct ByteBlock::Storage {
    struct Free {
        void operator()(unsigned char* data) const { std::free(data); }
    };
    std::unique_ptr<unsigned char, Free> bytes;
};

ByteBlock::ByteBlock(size_t size) : m_storage(std::make_unique<Storage>())
{
    // Exactly the size asked for, so that the sanitizer sees a step past it.
    m_storage->bytes.reset(static_cast<unsigned char*>(std::malloc(size ? size : 1)));
    if (!m_storage->bytes)
        RaiseOutOfMemory();
    m_data = m_storage->bytes.get();
    m_size = size;
}

ByteBlock::~ByteBlock() = default;

bool DecodeNameBytes(const char* text, size_t length, NameCodePage codePage, bool strict, std::wstring& name)
{
    name.clear();
    if (codePage == NameCodePage::Utf8)
        return DecodeUtf8(reinterpret_cast<const unsigned char*>(text), length, strict, name);
    if (codePage == NameCodePage::Cp437) {
        thread_local CodePage cp437("CP437");
        return cp437.Decode(text, length, strict, name);
    }
    thread_local CodePage cp936("CP936");
    return cp936.Decode(text, length, strict, name);
}

void UpperCaseUnits(const wchar_t* from, wchar_t* to, size_t count)
{
    const locale_t locale = UnicodeLocale();
    for (size_t i = 0; i < count; ++i) {
        const wint_t unit = static_cast<wint_t>(from[i]);
        const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
        wint_t upper = unit >= L'a' && unit <= L'z' ? unit - L'a' + L'A' : unit;
        if (unit >= 0x80 && !surrogate && locale != static_cast<locale_t>(nullptr))
            upper = towupper_l(unit, locale);
        to[i] = upper <= 0xFFFF ? static_cast<wchar_t>(upper) : static_cast<wchar_t>(unit);
    }
}
