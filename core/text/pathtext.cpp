#include "core/text/pathtext.h"

#include <cstdio>

namespace vorlund
{

namespace
{

bool IsStandIn(char32_t c)
{
    return c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF;
}

// The one UTF-8 decoder: the length of the valid sequence that starts at
// `bytes` (which end with a zero byte, as a std::string's do: no sequence
// runs past it), 0 if none, its code point in `out`. Overlong forms,
// surrogates and values past Unicode are not valid, and neither is a code
// point that stands in for a byte, unless `standInsValid`: it would not
// survive the way back.
size_t Utf8Sequence(const char* bytes, char32_t& out, bool standInsValid = false)
{
    const unsigned char lead = static_cast<unsigned char>(*bytes);
    size_t length;
    char32_t value, minimum;
    if (lead < 0x80)
    {
        out = lead;
        return 1;
    }
    if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, minimum = 0x10000;
    else
        return 0;
    for (size_t k = 1; k < length; ++k)
    {
        const unsigned char next = static_cast<unsigned char>(bytes[k]);
        if ((next & 0xC0) != 0x80) // the zero byte at the end included
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF) ||
        (!standInsValid && IsStandIn(value)))
        return 0;
    out = value;
    return length;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
        out += static_cast<char>(c);
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

long NextCodePoint(const char*& bytes)
{
    char32_t c;
    const size_t length = Utf8Sequence(bytes, c);
    if (length == 0)
        return -1;
    bytes += length;
    return static_cast<long>(c);
}

long DecodeUtf8(const char* bytes, char32_t* out, std::size_t room)
{
    std::size_t count = 0;
    while (*bytes)
    {
        if (count == room)
            return -1;
        const long c = NextCodePoint(bytes);
        if (c < 0)
            return -1;
        out[count++] = static_cast<char32_t>(c);
    }
    return static_cast<long>(count);
}

std::u32string DecodeName(const std::string& bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        char32_t c;
        const size_t length = Utf8Sequence(bytes.c_str() + i, c);
        if (length == 0)
        {
            text += kRawByteBase + static_cast<unsigned char>(bytes[i]);
            ++i;
        }
        else
        {
            text += c;
            i += length;
        }
    }
    return text;
}

std::string EncodeName(const std::u32string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    for (char32_t c : text)
    {
        if (IsStandIn(c))
            bytes += static_cast<char>(c - kRawByteBase);
        else
            AppendUtf8(bytes, c);
    }
    return bytes;
}

namespace
{

// Characters that are invisible or change how the text around them is laid
// out: a name holding them would show as something else than it is.
bool IsLayoutControl(char32_t c)
{
    return (c >= 0xD800 && c <= 0xDFFF) ||              // unpaired surrogates
           c < 0x20 || (c >= 0x7F && c <= 0x9F) ||   // C0, DEL, C1
           c == 0x061C || c == 0x200E || c == 0x200F || // direction marks
           (c >= 0x202A && c <= 0x202E) ||              // embeddings, overrides
           (c >= 0x2066 && c <= 0x2069) ||              // isolates
           c == 0x2028 || c == 0x2029;                  // line, paragraph breaks
}

void AppendAscii(std::u32string& out, const char* text)
{
    while (*text)
        out += static_cast<char32_t>(*text++);
}

void AppendEscape(std::u32string& out, char32_t c)
{
    char escape[16];
    if (c == '\n')
        AppendAscii(out, "\\n");
    else if (c == '\t')
        AppendAscii(out, "\\t");
    else if (IsStandIn(c))
    {
        std::snprintf(escape, sizeof escape, "\\x%02X",
                      static_cast<unsigned>(c - kRawByteBase));
        AppendAscii(out, escape);
    }
    else if (c < 0x80) // a byte of its own: same form as an undecodable one
    {
        std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned>(c));
        AppendAscii(out, escape);
    }
    else // a code point, told apart from a byte
    {
        std::snprintf(escape, sizeof escape, "\\u{%X}", static_cast<unsigned>(c));
        AppendAscii(out, escape);
    }
}

} // namespace

bool ShownAsEscape(char32_t c)
{
    return IsStandIn(c) || IsLayoutControl(c);
}

std::u32string DisplayName(const std::u32string& text)
{
    std::u32string shown;
    shown.reserve(text.size());
    for (char32_t c : text)
    {
        if (ShownAsEscape(c))
            AppendEscape(shown, c);
        else
            shown += c;
    }
    return shown;
}

void AppendName(std::string& path, const char* name)
{
    path += kPathSeparator;
    path += name;
}

std::string JoinPath(const std::string& folder, const char* name)
{
    std::string path;
    path.reserve(folder.size() + 1 + std::char_traits<char>::length(name));
    path = folder;
    AppendName(path, name);
    return path;
}

std::u32string CodePointsFromUtf16(const std::u16string& units)
{
    std::u32string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i)
    {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units.size() &&
            units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        text += c;
    }
    return text;
}

std::u16string Utf16FromCodePoints(const std::u32string& text)
{
    std::u16string units;
    units.reserve(text.size());
    for (char32_t c : text)
    {
        if (c >= 0x10000)
        {
            units += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            units += static_cast<char16_t>(c);
    }
    return units;
}

std::string Wtf8FromUtf16(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size());
    for (char32_t c : CodePointsFromUtf16(units))
        AppendUtf8(bytes, c);
    return bytes;
}

std::u16string Utf16FromWtf8(const std::string& bytes)
{
    std::u32string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();)
    {
        char32_t c;
        size_t length = Utf8Sequence(bytes.c_str() + i, c, true);
        if (length == 0 && i + 3 <= bytes.size() &&
            static_cast<unsigned char>(bytes[i]) == 0xED &&
            (static_cast<unsigned char>(bytes[i + 1]) & 0xE0) == 0xA0 &&
            (static_cast<unsigned char>(bytes[i + 2]) & 0xC0) == 0x80)
        {
            // A surrogate on its own: what WTF-8 allows beyond UTF-8.
            c = 0xD000 | ((bytes[i + 1] & 0x3F) << 6) | (bytes[i + 2] & 0x3F);
            length = 3;
        }
        if (length == 0)
        {
            c = 0xFFFD;
            length = 1;
        }
        text += c;
        i += length;
    }
    return Utf16FromCodePoints(text);
}

} // namespace vorlund
