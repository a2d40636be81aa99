#include "core/text/pathtext.h"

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

TEST(PathText, InvisibleAndLayoutCharactersShowAsEscapes)
{
    struct Case { const char* name; const char* shown; };
    const Case cases[] = {
        {"\xE2\x80\xAE" "evil.txt", "\\u{202E}evil.txt"},           // RLO
        {"invoice\xE2\x80\xAE" "fdp.exe", "invoice\\u{202E}fdp.exe"},
        {"line1\nline2.txt", "line1\\nline2.txt"},
        {"a\tb", "a\\tb"},
        {"bell\x07" "del\x7F", "bell\\x07del\\x7F"},
        {"c1\xC2\x85" "x", "c1\\u{85}x"},                           // NEL
        {"\xE2\x81\xA7" "iso\xE2\x81\xA9", "\\u{2067}iso\\u{2069}"},
        {"lrm\xE2\x80\x8E" "rlm\xE2\x80\x8F" "alm\xD8\x9C", "lrm\\u{200E}rlm\\u{200F}alm\\u{61C}"},
        {"lre\xE2\x80\xAA" "pdf\xE2\x80\xAC", "lre\\u{202A}pdf\\u{202C}"},
        {"ls\xE2\x80\xA8" "ps\xE2\x80\xA9", "ls\\u{2028}ps\\u{2029}"},
        // Kept as they are: right-to-left letters, joiners that scripts
        // need, a backslash, and a byte that is not UTF-8 keeps its form.
        {"\xD9\x85\xD9\x84\xD9\x81.txt", "\xD9\x85\xD9\x84\xD9\x81.txt"}, // Arabic
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"}, // Hebrew
        {"zw\xE2\x80\x8Cnj", "zw\xE2\x80\x8Cnj"},
        {"back\\slash", "back\\slash"},
        {"\x85" "raw", "\\x85raw"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8(DecodeName(c.name)), c.shown);
        EXPECT_EQ(EncodeName(DecodeName(c.name)), c.name); // the disk's name
    }
}

// Windows names: UTF-16, possibly with unpaired surrogates, held as WTF-8.
TEST(PathText, Utf16NamesRoundTripThroughWtf8)
{
    struct Case { std::u16string name; std::string bytes; };
    const Case cases[] = {
        {u"plain", "plain"},
        {u"caf\u00E9 \u20AC", "caf\xC3\xA9 \xE2\x82\xAC"},
        {u"\U0001F600 \U00010348", "\xF0\x9F\x98\x80 \xF0\x90\x8D\x88"},
        {u"\U00100080", "\xF4\x80\x82\x80"}, // private use, not a stand-in here
        {std::u16string(u"lone") + char16_t(0xD800) + u"x", "lone\xED\xA0\x80x"},
        {std::u16string(1, char16_t(0xDC00)), "\xED\xB0\x80"},
        {std::u16string(u"end") + char16_t(0xDBFF), "end\xED\xAF\xBF"},
        {std::u16string(u"swapped") + char16_t(0xDC00) + char16_t(0xD800),
         "swapped\xED\xB0\x80\xED\xA0\x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(vorlund::Wtf8FromUtf16(c.name), c.bytes);
        EXPECT_EQ(vorlund::Utf16FromWtf8(c.bytes), c.name);
    }
    EXPECT_EQ(vorlund::Utf16FromWtf8("bad\xFF"), u"bad\uFFFD");
}

TEST(PathText, UnpairedSurrogatesShowAsEscapes)
{
    EXPECT_EQ(Utf8(std::u32string(U"a") + char32_t(0xD800) + U"b"), "a\\u{D800}b");
    EXPECT_EQ(Utf8(std::u32string(1, char32_t(0xDFFF))), "\\u{DFFF}");
}

} // namespace

namespace
{

// "~" and "~/..." are the home folder, as in a shell; nothing else is.
TEST(PathText, HomeFolderInTypedPaths)
{
    struct Case { const char* typed; const char* expanded; };
#ifdef _WIN32
    const Case cases[] = {{"~", "~"}, {"~/x", "~/x"}};
#else
    const Case cases[] = {
        {"~", "/home/me"},          {"~/", "/home/me/"},
        {"~/Music/a b", "/home/me/Music/a b"},
        {"~other", "~other"},       {"/tmp/~", "/tmp/~"},
        {"", ""},                   {"x~", "x~"},
    };
#endif
    for (const Case& c : cases)
        EXPECT_EQ(vorlund::ExpandHome(c.typed, "/home/me"), c.expanded) << c.typed;
    EXPECT_EQ(vorlund::ExpandHome("~/x", ""), "~/x"); // no home known
}

// The one UTF-8 decoder, by the bytes: DecodeName's rules.
TEST(PathText, DecodesValidUtf8AndRefusesTheRest)
{
    char32_t out[16];
    EXPECT_EQ(4, vorlund::DecodeUtf8("a\xC3\xA9\xE7\x85\xA7\xF0\x9F\x8E\x89", out, 16));
    EXPECT_EQ(std::u32string(U"a\u00E9\u7167\U0001F389"), std::u32string(out, 4));
    EXPECT_EQ(0, vorlund::DecodeUtf8("", out, 16));
    const char* invalid[] = {
        "\xFF",              // never in UTF-8
        "\xC3",              // cut short
        "\xC0\xAF",          // overlong
        "\xE0\x80\xAF",      // overlong
        "\xED\xA0\x80",      // a surrogate (WTF-8 of an unpaired one)
        "\xF4\x90\x80\x80",  // past U+10FFFF
        "\x80x",             // a continuation byte out of place
        "\xF4\x80\x82\x80",  // U+100080, which stands in for the byte 0x80
    };
    for (const char* bytes : invalid)
        EXPECT_EQ(-1, vorlund::DecodeUtf8(bytes, out, 16)) << bytes;
    EXPECT_EQ(-1, vorlund::DecodeUtf8("abc", out, 2)) << "no room";
}

} // namespace
