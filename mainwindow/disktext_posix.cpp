// File-system bytes and the window's text where wide characters are UTF-32
// and names are bytes (Linux and the other POSIX systems).
#include "mainwindow/disktext.h"

#include "core/text/pathtext.h"

static_assert(sizeof(wchar_t) == 4, "wide characters are UTF-32 here");

wxString FromUtf32(const char32_t* text, std::size_t size)
{
    return wxString(reinterpret_cast<const wchar_t*>(text), size);
}

std::u32string ToUtf32(const wxString& text)
{
    const std::wstring wide = text.ToStdWstring();
    return std::u32string(wide.begin(), wide.end());
}

wxString FromDisk(const std::string& bytes)
{
    return FromUtf32(vorlund::DecodeName(bytes));
}

std::string ToDisk(const wxString& text)
{
    return vorlund::EncodeName(ToUtf32(text));
}
