// The window's text of a file-system name and back: without loss, and
// readable, on either width of the toolkit's characters.
#include "mainwindow/disktext.h"

#include <gtest/gtest.h>

namespace
{

struct Case
{
    std::string disk;  // the name as the core holds it
    wxString shown;    // what the user reads
    size_t units;      // the window's text's length in its own units
};

TEST(DiskText, NamesRoundTripAndShowReadably)
{
    const bool utf16 = sizeof(wchar_t) == 2;
    std::vector<Case> cases = {
        {"plain", wxT("plain"), 5},
        {"caf\xC3\xA9", wxString::FromUTF8("caf\xC3\xA9"), 4},
        // Outside the BMP: a surrogate pair in UTF-16, one character shown.
        {"\xF0\x9F\x98\x80", wxString::FromUTF8("\xF0\x9F\x98\x80"), utf16 ? 2u : 1u},
        {"\xE2\x80\xAE" "evil", wxT("\\u{202E}evil"), 5},
    };
    if (utf16) // Windows: an unpaired surrogate, held as WTF-8
        cases.push_back({"odd\xED\xA0\xBDname", wxT("odd\\u{D83D}name"), 8});
    else // POSIX: bytes that are not UTF-8
        cases.push_back({"bad\xFF", wxT("bad\\xFF"), 4});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.disk);
        const wxString text = FromDisk(c.disk);
        EXPECT_EQ(text.ToStdWstring().size(), c.units);
        EXPECT_EQ(ToDisk(text), c.disk);
        EXPECT_EQ(Displayable(text), c.shown);
    }
}

} // namespace
