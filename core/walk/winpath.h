// Windows paths and folder reading, shared by the Windows listing and walk.
#ifndef VORLUND_CORE_WALK_WINPATH_H
#define VORLUND_CORE_WALK_WINPATH_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstddef>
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
// Asked before each FindNextFileW with the folder and how many entries were
// found so far; an error other than 0 makes that call fail with it: a
// listing that fails part way, as a share that drops does.
extern std::function<unsigned long(const std::wstring& folder, std::size_t found)> failFindNext;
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

// How the reading of a folder ended.
enum class FolderRead
{
    Whole,        // every entry was visited
    Unopened,     // the folder could not be read at all (missing, not a
                  // folder, no permission): GetLastError tells why
    FailedPartWay,// the entries visited stand, the rest could not be read:
                  // GetLastError tells why
    Stopped,      // the visitor asked to stop
};

// The entry FindNextFileW reads next into `found`; false and the system's
// error when it cannot, ERROR_NO_MORE_FILES at the end.
inline bool FindNext(HANDLE search, WIN32_FIND_DATAW& found, const std::wstring& folder,
                     std::size_t count)
{
#ifdef VORLUND_WALK_TEST_HOOKS
    if (testhooks::failFindNext)
        if (const unsigned long error = testhooks::failFindNext(folder, count))
        {
            SetLastError(static_cast<DWORD>(error));
            return false;
        }
#else
    (void)folder;
    (void)count;
#endif
    return FindNextFileW(search, &found) != 0;
}

// Calls visit(const WIN32_FIND_DATAW&) for every entry of the folder at the
// extended path `folder` but "." and "..", read with FindFirstFileExW: an
// entry's length and attributes come with the listing, and no entry is
// opened; visit answers false to stop. A reparse point to a folder lists
// its target.
template <typename Visit>
FolderRead ForEachFound(const std::wstring& folder, Visit visit)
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
            return FolderRead::Unopened;
        const DWORD attributes = GetFileAttributesW(folder.c_str());
        return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)
                   ? FolderRead::Whole
                   : FolderRead::Unopened;
    }
    std::size_t count = 0;
    FolderRead read = FolderRead::Whole;
    do
    {
        const wchar_t* name = found.cFileName;
        if (name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0)))
            continue;
#ifdef VORLUND_WALK_TEST_HOOKS
        if (testhooks::alterFound)
            testhooks::alterFound(folder, found);
#endif
        ++count;
        if (!visit(static_cast<const WIN32_FIND_DATAW&>(found)))
        {
            read = FolderRead::Stopped;
            break;
        }
    } while (FindNext(search, found, folder, count));
    const DWORD error = GetLastError();
    FindClose(search);
    if (read == FolderRead::Whole && error != ERROR_NO_MORE_FILES)
    {
        read = FolderRead::FailedPartWay;
        SetLastError(error);
    }
    return read;
}

// The name of the volume `path` (extended or plain) is on, from its text
// alone: "C:" or "\\server\share". Asking the system might wait on a
// share that does not answer.
std::wstring VolumeOf(const std::wstring& path);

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
