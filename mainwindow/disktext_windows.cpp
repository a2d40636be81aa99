// File-system bytes and the window's text on Windows: wide characters are
// UTF-16, and the disk's names are held as WTF-8 (pathtext.h).
#include "mainwindow/disktext.h"

#include "core/text/pathtext.h"

static_assert(sizeof(wchar_t) == 2, "wide characters are UTF-16 here");

namespace
{

wxString FromUtf16(const std::u16string& units)
{
    return wxString(std::wstring(units.begin(), units.end()));
}

std::u16string ToUtf16(const wxString& text)
{
    const std::wstring& units = text.ToStdWstring();
    return std::u16string(units.begin(), units.end());
}

} // namespace

wxString FromUtf32(const char32_t* text, std::size_t size)
{
    return FromUtf16(vorlund::Utf16FromCodePoints(std::u32string(text, size)));
}

std::u32string ToUtf32(const wxString& text)
{
    return vorlund::CodePointsFromUtf16(ToUtf16(text));
}

wxString FromDisk(const std::string& bytes)
{
    return FromUtf16(vorlund::Utf16FromWtf8(bytes));
}

std::string ToDisk(const wxString& text)
{
    return vorlund::Wtf8FromUtf16(ToUtf16(text));
}
