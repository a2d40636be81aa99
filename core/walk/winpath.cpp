/*
 * Converts between WTF-8 paths and the extended wide form that the Windows calls take, working on
 * text where it can. ExtendedPath asks the system to resolve a path only when it is not plainly
 * absolute, then tidies it and adds the prefix; PlainPath takes the prefix off again. VolumeOf
 * reads the drive or share from the text alone.
 */
#include "core/walk/winpath.h"

#include "core/text/pathtext.h"

#include <cwchar>
#include <vector>

namespace vorlund
{

#ifdef VORLUND_WALK_TEST_HOOKS
namespace testhooks
{
std::function<void(const std::wstring&, WIN32_FIND_DATAW&)> alterFound;
std::function<unsigned long(const std::wstring&, std::size_t)> failFindNext;
}
#endif

namespace winpath
{

namespace
{

std::wstring Wide(const std::string& wtf8)
{
    const std::u16string units = Utf16FromWtf8(wtf8);
    return std::wstring(units.begin(), units.end());
}

bool IsSeparator(wchar_t c)
{
    return c == L'\\' || c == L'/';
}

// Whether a component of the path is "." or "..", which only the system's
// own resolution removes.
bool HasDotComponent(const std::wstring& path)
{
    size_t start = 0;
    // Runs one step past the end, so that the last component is tested too, as in "C:\a\..".
    for (size_t i = 0; i <= path.size(); ++i)
    {
        if (i < path.size() && !IsSeparator(path[i]))
            continue;
        const std::wstring part = path.substr(start, i - start);
        if (part == L"." || part == L"..")
            return true;
        start = i + 1;
    }
    return false;
}

// "C:\..." or "\\server\share\...", nothing to resolve.
bool IsPlainAbsolute(const std::wstring& path)
{
    const bool drive = path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
    const bool unc = path.size() >= 3 && IsSeparator(path[0]) &&
                     IsSeparator(path[1]) && path[2] != L'?' && path[2] != L'.';
    return (drive || unc) && !HasDotComponent(path);
}

// Backslashes only, no doubled separator but the leading one of a UNC path,
// none at the end but a root's.
std::wstring Tidy(const std::wstring& path)
{
    std::wstring tidy;
    tidy.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i)
    {
        const wchar_t c = IsSeparator(path[i]) ? L'\\' : path[i];
        // Positions 0 and 1 are exempt, which keeps the leading pair of a UNC path: "\\srv\\a//b"
        // becomes "\\srv\a\b".
        if (c == L'\\' && i > 1 && !tidy.empty() && tidy.back() == L'\\')
            continue;
        tidy += c;
    }
    const bool root = tidy.size() == 3 && tidy[1] == L':';
    if (tidy.size() > 3 && tidy.back() == L'\\' && !root)
        tidy.pop_back();
    return tidy;
}

} // namespace

std::wstring ExtendedPath(const std::string& path)
{
    std::wstring wide = Wide(path);
    // Already extended: returned untouched, with no tidying and no resolving of dots.
    if (wide.rfind(L"\\\\?\\", 0) == 0)
        return wide;
    if (!IsPlainAbsolute(wide))
    {
        // Given no buffer, the call returns the size with the terminating null; the second call
        // returns the length without it, so 7 and then 6 for "C:\dir".
        const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
        if (needed == 0)
            return std::wstring();
        std::vector<wchar_t> full(needed + 1);
        const DWORD got = GetFullPathNameW(wide.c_str(), needed + 1, full.data(), nullptr);
        // A result above `needed` means the path no longer fits, as when the current folder
        // changed between the two calls.
        if (got == 0 || got > needed)
            return std::wstring();
        wide.assign(full.data(), got);
    }
    wide = Tidy(wide);
    if (wide.rfind(L"\\\\.\\", 0) == 0) // a device path stays as it is
        return wide;
    // The two leading backslashes give way to the prefix: "\\srv\data" becomes "\\?\UNC\srv\data".
    if (wide.size() >= 2 && wide[0] == L'\\' && wide[1] == L'\\')
        return L"\\\\?\\UNC\\" + wide.substr(2);
    return L"\\\\?\\" + wide;
}

std::string PlainPath(const std::wstring& extended)
{
    std::wstring plain = extended;
    // The longer prefix is tested first, since a UNC path also begins with "\\?\".
    if (plain.rfind(L"\\\\?\\UNC\\", 0) == 0)
        plain = L"\\\\" + plain.substr(8);
    else if (plain.rfind(L"\\\\?\\", 0) == 0)
        plain = plain.substr(4);
    return Wtf8FromUtf16(std::u16string(plain.begin(), plain.end()));
}

void Append(std::wstring& path, const wchar_t* name)
{
    // A drive root such as "\\?\C:\" already ends in a backslash and gets no second one.
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    path += name;
}

std::string NameOf(const WIN32_FIND_DATAW& found)
{
    const wchar_t* name = found.cFileName;
    return Wtf8FromUtf16(std::u16string(name, name + wcslen(name)));
}

std::wstring VolumeOf(const std::wstring& path)
{
    std::wstring rest = path;
    // Longest prefix first: each later one also matches the paths of those before it.
    for (const wchar_t* prefix : {L"\\\\?\\UNC\\", L"\\\\?\\", L"\\\\"})
        if (rest.rfind(prefix, 0) == 0)
        {
            const bool unc = std::wstring(prefix) != L"\\\\?\\";
            rest = rest.substr(std::wcslen(prefix));
            if (!unc)
                break;
            // server\share: up to the second separator.
            const size_t server = rest.find_first_of(L"\\/");
            // For "srv\data\x" the separators are at 3 and 8, giving "\\srv\data". With no second
            // separator, npos makes substr take all that is left.
            const size_t share = server == std::wstring::npos
                                     ? std::wstring::npos
                                     : rest.find_first_of(L"\\/", server + 1);
            return L"\\\\" + rest.substr(0, share);
        }
    // Without a drive letter and colon, as in a relative path, the name is empty.
    return rest.size() >= 2 && rest[1] == L':' ? rest.substr(0, 2) : std::wstring();
}

} // namespace winpath
} // namespace vorlund
