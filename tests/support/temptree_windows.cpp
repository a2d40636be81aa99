/*
 * Builds and removes a test's temporary folder on Windows. Callers name entries with '/' in UTF-8;
 * Path turns such a name into a full path with backslashes, and ExtendedPath prepares that for the
 * system calls. The calls that make files and links first make the parents through Folder, and the
 * destructor removes the whole tree. Failures while building go to the running test through
 * ADD_FAILURE, except in TryLink and FolderLink, which return them.
 */
#include "support/temptree.h"

#include "core/text/pathtext.h"
#include "core/walk/winpath.h"

#include <winioctl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{

using vorlund::winpath::ExtendedPath;

// Looks for '/' only, so it takes names as the caller gave them, before Path has changed the
// separators.
std::string Parent(const std::string& relative)
{
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

// wchar_t is 16 bits wide on Windows, so copying unit by unit into a u16string loses nothing.
std::string Narrow(const std::wstring& wide)
{
    return vorlund::Wtf8FromUtf16(std::u16string(wide.begin(), wide.end()));
}

// Removes a tree without recursion limits: extended paths, attributes
// cleared first; links and junctions are removed, not descended.
void RemoveTree(const std::wstring& folder)
{
    vorlund::winpath::ForEachFound(folder, [&](const WIN32_FIND_DATAW& found) {
        std::wstring path = folder;
        vorlund::winpath::Append(path, found.cFileName);
        // DeleteFileW and RemoveDirectoryW refuse a read-only entry. The tests below use the
        // attributes found before this call, so clearing them does not change which branch is
        // taken.
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        const bool isFolder = found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        // A folder that is a reparse point may lead outside the tree; RemoveDirectoryW takes away
        // the link and leaves its target.
        if (isFolder && !(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
            RemoveTree(path);
        else if (isFolder)
            RemoveDirectoryW(path.c_str());
        else
            DeleteFileW(path.c_str());
        return true;
    });
    // RemoveDirectoryW takes only an empty folder, so this comes after the content is gone.
    SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(folder.c_str());
}

} // namespace

TempTree::TempTree()
{
    // The counter tells apart the trees of one process, and is atomic so that threads may make
    // them at once; the process id and the tick count tell apart those of different runs.
    static std::atomic<unsigned> counter{0};
    wchar_t base[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, base);
    // The temporary path ends with a backslash, so the folder's name is appended directly.
    std::wstring root(base, length);
    root += L"vorlund-test-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(counter++) + L"-" + std::to_wstring(GetTickCount64());
    if (!CreateDirectoryW(root.c_str(), nullptr))
        ADD_FAILURE() << "CreateDirectoryW failed: " << GetLastError();
    m_root = Narrow(root);
    if (!m_root.empty() && m_root.back() == '\\')
        m_root.pop_back();
}

TempTree::~TempTree()
{
    RemoveTree(ExtendedPath(m_root));
}

std::string TempTree::Path(const std::string& relative) const
{
    if (relative.empty())
        return m_root;
    // "a/b" becomes the root followed by \a\b. Windows does not turn '/' into a separator in
    // extended paths, so it has to be done here.
    std::string path = m_root + "\\" + relative;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

void TempTree::Folder(const std::string& relative) const
{
    if (relative.empty())
        return;
    // Parents come first: "a/b/c" calls itself for "a/b", "a" and the empty name, which stops it,
    // and the folders are then made from "a" down.
    Folder(Parent(relative));
    if (!CreateDirectoryW(ExtendedPath(Path(relative)).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
        ADD_FAILURE() << "CreateDirectoryW " << relative << ": " << GetLastError();
}

void TempTree::File(const std::string& relative, unsigned long long length) const
{
    Folder(Parent(relative));
    // CREATE_ALWAYS empties a file already there. With a share mode of 0 nobody else can open it
    // until the handle is closed.
    const HANDLE file = CreateFileW(ExtendedPath(Path(relative)).c_str(),
                                    GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
    {
        ADD_FAILURE() << "CreateFileW " << relative << ": " << GetLastError();
        return;
    }
    // Sparse where the file system allows it, so that large lengths cost no
    // space; the length is what counts either way.
    DWORD returned = 0;
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(length);
    // SetEndOfFile puts the end at the file pointer, so the pointer has to be moved first.
    if (!SetFilePointerEx(file, end, nullptr, FILE_BEGIN) || !SetEndOfFile(file))
        ADD_FAILURE() << "length of " << relative << ": " << GetLastError();
    CloseHandle(file);
}

void TempTree::Link(const std::string& relative, const std::string& target) const
{
    if (!TryLink(relative, target, false))
        ADD_FAILURE() << "CreateSymbolicLinkW " << relative << ": " << GetLastError();
}

bool TempTree::TryLink(const std::string& relative, const std::string& target,
                       bool toFolder) const
{
    Folder(Parent(relative));
    std::string windowsTarget = target;
    // The target is stored in the link as text, so its separators are changed here too.
    for (char& c : windowsTarget)
        if (c == '/')
            c = '\\';
    const std::u16string wideTarget = vorlund::Utf16FromWtf8(windowsTarget);
    // Windows keeps links to files and links to folders apart, and the target may not exist yet,
    // so the caller has to say which kind it is.
    const DWORD flags = (toFolder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                        0x2; // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    // GetFileAttributesW asks about the link itself, so one whose target is missing still counts
    // as made.
    const std::wstring link = ExtendedPath(Path(relative));
    // Wine answers success and makes nothing: the link must be there.
    return CreateSymbolicLinkW(link.c_str(),
                               std::wstring(wideTarget.begin(), wideTarget.end()).c_str(),
                               flags) &&
           GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool TempTree::FolderLink(const std::string& relative, const std::string& target) const
{
    return TryLink(relative, target, true);
}

void TempTree::Fifo(const std::string& relative) const
{
    ADD_FAILURE() << "no fifos on Windows: " << relative;
}

void TempTree::Attributes(const std::string& relative, unsigned long attributes) const
{
    // This replaces the entry's whole set of attributes and does not add to it.
    if (!SetFileAttributesW(ExtendedPath(Path(relative)).c_str(), attributes))
        ADD_FAILURE() << "SetFileAttributesW " << relative << ": " << GetLastError();
}

void TempTree::Chain(const std::string& relative, int depth,
                     const std::string& name, unsigned long long fileLength) const
{
    // File makes the folders of each level. With `relative` "c", name "d" and depth 2 this gives
    // c/d/f and c/d/d/f. Each level goes through all its parents again, so the work grows with the
    // square of the depth.
    std::string path = relative;
    for (int level = 0; level < depth; ++level)
    {
        path += "/" + name;
        File(path + "/f", fileLength);
    }
}

bool PermissionsApply()
{
    return false;
}
