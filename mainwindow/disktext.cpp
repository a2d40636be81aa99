#include "mainwindow/disktext.h"

#include "core/pathtext.h"
#include "core/readfailure.h"

namespace
{

#if SIZEOF_WCHAR_T == 4

wxString FromUtf32(const std::u32string& text)
{
    return wxString(std::wstring(text.begin(), text.end()));
}

std::u32string ToUtf32(const wxString& text)
{
    const std::wstring& units = text.ToStdWstring();
    return std::u32string(units.begin(), units.end());
}

} // namespace

wxString FromDisk(const std::string& bytes)
{
    return FromUtf32(vorlund::DecodeName(bytes));
}

std::string ToDisk(const wxString& text)
{
    return vorlund::EncodeName(ToUtf32(text));
}

#else // Windows: UTF-16, with the disk's names held as WTF-8

wxString FromUtf16(const std::u16string& units)
{
    return wxString(std::wstring(units.begin(), units.end()));
}

std::u16string ToUtf16(const wxString& text)
{
    const std::wstring& units = text.ToStdWstring();
    return std::u16string(units.begin(), units.end());
}

wxString FromUtf32(const std::u32string& text)
{
    return FromUtf16(vorlund::Utf16FromCodePoints(text));
}

std::u32string ToUtf32(const wxString& text)
{
    return vorlund::CodePointsFromUtf16(ToUtf16(text));
}

} // namespace

wxString FromDisk(const std::string& bytes)
{
    return FromUtf16(vorlund::Utf16FromWtf8(bytes));
}

std::string ToDisk(const wxString& text)
{
    return vorlund::Wtf8FromUtf16(ToUtf16(text));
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

wxString ReasonText(int error)
{
    // UTF-8 where the system gives it; else its own code page's (Windows'
    // messages in the language of the system).
    const std::string words = vorlund::ErrorText(error);
    const wxString text = wxString::FromUTF8(words.c_str());
    return text.empty() && !words.empty() ? wxString(words.c_str(), wxConvLibc) : text;
}
