// Windows paths and folder reading, shared by the Windows listing and walk.
#ifndef VORLUND_CORE_WINPATH_H
#define VORLUND_CORE_WINPATH_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

namespace vorlund
{

#ifdef VORLUND_WALK_TEST_HOOKS
namespace testhooks
{
// Called with each entry that ForEachFound finds, before anyone sees it:
// a test may make an entry look like a link, which Wine cannot make. Set it
// between listings and totals, never during one.
extern std::function<void(const std::wstring& folder, WIN32_FIND_DATAW& found)> alterFound;
} // namespace testhooks
#endif

namespace winpath
{

// The extended form of `path` (WTF-8): "\\?\C:\..." or "\\?\UNC\server\...",
// which has no length limit and takes every name as it is (trailing dots
// and spaces included). A relative path or one with "." or ".." in it is
// made absolute by the system first. Empty when that fails.
std::wstring ExtendedPath(const std::string& path);

// Appends "\name" to an extended path.
void Append(std::wstring& path, const wchar_t* name);

// An extended path as a person writes it ("C:\...", "\\server\..."), as
// WTF-8: the inverse of ExtendedPath for an absolute path.
std::string PlainPath(const std::wstring& extended);

// The name of a found entry, as WTF-8.
std::string NameOf(const WIN32_FIND_DATAW& found);

// Calls visit(const WIN32_FIND_DATAW&) for every entry of the folder at the
// extended path `folder` but "." and "..", read with FindFirstFileExW: an
// entry's length and attributes come with the listing, and no entry is
// opened. Returns false when the folder cannot be read (missing, not a
// folder, no permission). A reparse point to a folder lists its target.
template <typename Visit>
bool ForEachFound(const std::wstring& folder, Visit visit)
{
    std::wstring pattern = folder;
    if (pattern.empty() || pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    const HANDLE search =
        FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                         FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE)
    {
        // No entry at all, not even "." and "..": the root of an empty
        // volume, still a folder that was read.
        if (GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES &&
               (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    do
    {
        const wchar_t* name = found.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
#ifdef VORLUND_WALK_TEST_HOOKS
        if (testhooks::alterFound)
            testhooks::alterFound(folder, found);
#endif
        visit(static_cast<const WIN32_FIND_DATAW&>(found));
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return true;
}

// Whether a found entry is a reparse point that stands for another place:
// a junction, a symbolic link or a volume mount point. Cloud files and
// folders are reparse points too, but of their own, and are not these.
inline bool NamesAnotherPlace(const WIN32_FIND_DATAW& found)
{
    return (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
           IsReparseTagNameSurrogate(found.dwReserved0);
}

// Hidden on Windows: the hidden or the system attribute.
inline bool IsHidden(const WIN32_FIND_DATAW& found)
{
    return found.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
}

// What an entry counts in a total: the length its folder's listing gives
// it. A link (a reparse point that names another place) counts its own,
// never its target's; a cloud placeholder counts its length though its data
// is not on the disk; nothing is opened, so no download starts.
inline std::uint64_t OwnLength(const WIN32_FIND_DATAW& found)
{
    return (static_cast<std::uint64_t>(found.nFileSizeHigh) << 32) |
           found.nFileSizeLow;
}

} // namespace winpath
} // namespace vorlund

#endif
