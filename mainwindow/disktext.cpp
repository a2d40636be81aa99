#include "mainwindow/disktext.h"

#include "core/pathtext.h"

namespace
{

wxString FromUtf32(const std::u32string& text)
{
#if SIZEOF_WCHAR_T == 4
    return wxString(std::wstring(text.begin(), text.end()));
#else
    // UTF-16: code points past the BMP as surrogate pairs.
    std::wstring units;
    units.reserve(text.size());
    for (char32_t c : text)
    {
        if (c >= 0x10000)
        {
            units += static_cast<wchar_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<wchar_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            units += static_cast<wchar_t>(c);
    }
    return wxString(units);
#endif
}

std::u32string ToUtf32(const wxString& text)
{
    std::u32string result;
    result.reserve(text.length());
    const std::wstring units = text.ToStdWstring();
    for (size_t i = 0; i < units.size(); ++i)
    {
        char32_t c = static_cast<char32_t>(units[i]);
        // A surrogate pair (UTF-16 strings) is one code point; an unpaired
        // surrogate stays as it is.
        if (sizeof(wchar_t) == 2 && c >= 0xD800 && c <= 0xDBFF &&
            i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        result += c;
    }
    return result;
}

} // namespace

#if SIZEOF_WCHAR_T == 2 // Windows: the disk's names are UTF-16, held as WTF-8

wxString FromDisk(const std::string& bytes)
{
    const std::u16string units = vorlund::Utf16FromWtf8(bytes);
    return wxString(std::wstring(units.begin(), units.end()));
}

std::string ToDisk(const wxString& text)
{
    const std::wstring units = text.ToStdWstring();
    return vorlund::Wtf8FromUtf16(std::u16string(units.begin(), units.end()));
}

#else

wxString FromDisk(const std::string& bytes)
{
    return FromUtf32(vorlund::DecodeName(bytes));
}

std::string ToDisk(const wxString& text)
{
    return vorlund::EncodeName(ToUtf32(text));
}

#endif

wxString Displayable(const wxString& text)
{
    // Most names hold nothing to escape: keep those as they are.
    for (const wxUniChar c : text)
        if (vorlund::ShownAsEscape(static_cast<char32_t>(c.GetValue())))
            return FromUtf32(vorlund::DisplayName(ToUtf32(text)));
    return text;
}
