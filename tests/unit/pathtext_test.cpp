#include "core/pathtext.h"

#include <gtest/gtest.h>

namespace
{

using vorlund::DecodeName;
using vorlund::DisplayName;
using vorlund::EncodeName;

std::string Utf8(const std::u32string& text)
{
    return EncodeName(DisplayName(text));
}

TEST(PathText, RoundTripsEveryByteSequence)
{
    const std::string names[] = {
        "plain",
        "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",  // é € 😀
        "bad\xFFname",
        "\xC3",                // truncated sequence
        "\xC0\xAF",            // overlong '/'
        "\xED\xA0\x80",        // encoded surrogate
        "\xF4\x90\x80\x80",    // past U+10FFFF
        "\xF4\x80\x82\x80",    // U+100080: a real stand-in code point
        std::string("\x80\x81\xFE", 3),
    };
    for (const std::string& name : names)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(EncodeName(DecodeName(name)), name);
    }
}

TEST(PathText, ValidUtf8DecodesToItsCodePoints)
{
    EXPECT_EQ(DecodeName("caf\xC3\xA9"), U"caf\u00E9");
    EXPECT_EQ(DecodeName("\xF0\x9F\x98\x80"), U"\U0001F600");
}

TEST(PathText, UndecodableBytesShowAsEscapes)
{
    EXPECT_EQ(Utf8(DecodeName("bad\xFFname")), "bad\\xFFname");
    EXPECT_EQ(Utf8(DecodeName("\xC3")), "\\xC3");
    EXPECT_EQ(Utf8(DecodeName("\xC0\xAF" "a")), "\\xC0\\xAFa");
    EXPECT_EQ(Utf8(DecodeName("caf\xC3\xA9")), "caf\xC3\xA9");
}

} // namespace
