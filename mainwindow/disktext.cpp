// File-system bytes to the window's text: what every platform shares (the
// conversions themselves are one source file per platform).
#include "mainwindow/disktext.h"

#include "core/text/pathtext.h"
#include "core/walk/readfailure.h"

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
