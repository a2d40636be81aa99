#include "mainwindow/disktext.h"

#include "core/pathtext.h"

namespace
{

wxString FromUtf32(const std::u32string& text)
{
#if SIZEOF_WCHAR_T == 4
    return wxString(std::wstring(text.begin(), text.end()));
#else
    wxString result;
    for (char32_t c : text)
        result += wxUniChar(static_cast<wxUint32>(c));
    return result;
#endif
}

std::u32string ToUtf32(const wxString& text)
{
    std::u32string result;
    result.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
        result += static_cast<char32_t>((*it).GetValue());
    return result;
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

wxString Displayable(const wxString& text)
{
    // Most names hold nothing to escape: keep those as they are.
    for (const wxUniChar c : text)
        if (vorlund::ShownAsEscape(static_cast<char32_t>(c.GetValue())))
            return FromUtf32(vorlund::DisplayName(ToUtf32(text)));
    return text;
}
