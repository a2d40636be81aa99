// Text forms of file-system names. The file system hands out bytes, which
// need not be valid UTF-8; the GUI works on Unicode text.
#ifndef VORLUND_CORE_TEXT_PATHTEXT_H
#define VORLUND_CORE_TEXT_PATHTEXT_H

#include <cstddef>
#include <string>

namespace vorlund
{

// First code point of the range that stands in for undecodable bytes: byte
// b (0x80..0xFF) that is not part of valid UTF-8 becomes U+100000 + b. The
// toolkit's UTF-8 converter uses the same range, so texts made here convert
// back to the original bytes with it too.
constexpr char32_t kRawByteBase = 0x100000;

// Decodes file-system bytes into UTF-32 without loss: valid UTF-8 sequences
// become their code points, every other byte its stand-in.
std::u32string DecodeName(const std::string& bytes);

// Inverse of DecodeName: stand-ins become their bytes again, everything
// else is encoded as UTF-8.
std::string EncodeName(const std::u32string& text);

// Reads the code point of UTF-8 that starts at `bytes` (ended by a zero
// byte) and moves past it; -1 when the bytes there are not valid UTF-8 (an
// overlong form, a surrogate, a byte out of place, a sequence cut short) or
// encode a code point that stands in for a byte. DecodeName's rules.
long NextCodePoint(const char*& bytes);

// Decodes UTF-8 `bytes` (ended by a zero byte) into `out` (room for `room`
// code points). Answers how many were written, or -1 when the bytes are
// not valid (as NextCodePoint) or need more room.
long DecodeUtf8(const char* bytes, char32_t* out, std::size_t room);

// A readable form for display, in which every character shows as itself
// and nothing hides or reorders the characters around it. Escaped:
// stand-ins as "\xNN" (the byte); newline and tab as "\n" and "\t"; the
// other C0 controls and DEL as "\xNN"; unpaired surrogates (from Windows
// names), C1 controls, the bidirectional
// embeddings, overrides and isolates (U+202A..U+202E, U+2066..U+2069), the
// marks U+200E, U+200F and U+061C, and the line and paragraph separators
// U+2028 and U+2029 as "\u{XXXX}". Everything else, right-to-left letters
// included, is kept: the toolkit lays those out as their readers expect.
std::u32string DisplayName(const std::u32string& text);

// Whether DisplayName shows `c` as an escape.
bool ShownAsEscape(char32_t c);

// The separator this platform's paths are joined with.
#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The one way paths are joined: a folder's path, the separator, a name. A
// root's path ("/", "C:\\") already ends in a separator and so gets a
// doubled one ("//lib"), which every system takes as the single one; the
// window shows such paths as they are.
void AppendName(std::string& path, const char* name);
std::string JoinPath(const std::string& folder, const char* name);

// A path as typed, with "~" and "~/..." meaning the home folder `home`, as
// in a shell (POSIX systems only; elsewhere the path as it is). "~user"
// and a "~" anywhere else are left alone.
std::string ExpandHome(const std::string& typed, const std::string& home);

// Windows names are UTF-16 that need not be valid: a name may hold an
// unpaired surrogate. They are held as WTF-8: UTF-8, in which an unpaired
// surrogate is encoded like any other code point of its value, so that every
// name converts to bytes and back without loss and valid names are plain
// UTF-8. DisplayName shows an unpaired surrogate as "\u{D800}" and the like.
std::string Wtf8FromUtf16(const std::u16string& units);
// The inverse; a byte that is not WTF-8 (never made by Wtf8FromUtf16)
// becomes U+FFFD.
std::u16string Utf16FromWtf8(const std::string& bytes);

// UTF-16 units and code points: a surrogate pair is one code point, an
// unpaired surrogate stays as it is, both ways.
std::u32string CodePointsFromUtf16(const std::u16string& units);
std::u16string Utf16FromCodePoints(const std::u32string& text);

} // namespace vorlund

#endif
