// The Windows listing and walk: hidden by attribute, lengths from the
// listing, reparse points not descended, extended paths, UTF-16 names.
#include "core/walk/folderlisting.h"
#include "core/walk/foldertotal.h"
#include "core/walk/foldertotal_internal.h"
#include "core/text/pathtext.h"
#include "core/walk/readfailure.h"
#include "core/walk/winpath.h"

#include "support/temptree.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using vorlund::FolderTotal;
using vorlund::FolderTotals;

const unsigned long long kFiveGiB = 5ULL << 30;
const unsigned long long kNoSizeMarker = 4294967295ULL;

// A name no valid UTF-16 text holds: an unpaired high surrogate.
std::string LoneSurrogateName()
{
    return vorlund::Wtf8FromUtf16(std::u16string(u"odd") + char16_t(0xD83D) + u"name");
}

// A chain of folders whose innermost path is longer than `length`.
std::string LongRelativePath(size_t length)
{
    std::string relative = "deep";
    while (relative.size() < length)
        relative += "/a-folder-name-of-forty-characters-each-";
    return relative;
}

class WindowsWalkTest : public ::testing::TestWithParam<unsigned>
{
protected:
    void SetUp() override
    {
        m_tree.File("a/f10", 10);
        m_tree.File("a/b/f100", 100);
        m_tree.File("a/b/c/f1000", 1000);
        m_tree.File("a/hidden", 7);
        m_tree.Attributes("a/hidden", FILE_ATTRIBUTE_HIDDEN);
        m_tree.File("a/system/x", 13);
        m_tree.Attributes("a/system", FILE_ATTRIBUTE_SYSTEM);
        m_tree.File("a/.dot", 3);
        m_tree.Folder("empty");
        m_tree.File("zero", 0);
        m_tree.File("sparse/big", kFiveGiB);
        m_tree.File("sparse/marker", kNoSizeMarker);
        m_tree.File("names/\xF0\x9F\x98\x80/smile", 21); // a folder outside the BMP
        m_tree.File("names/trailing dot.", 2);
        m_tree.File(m_long + "/bottom", 1000);
    }

    FolderTotal Total(const std::string& relative)
    {
        return m_totals.Total(m_tree.Path(relative));
    }

    const std::string m_long = LongRelativePath(600);
    TempTree m_tree;
    FolderTotals m_totals{vorlund::WalkMethod::Native, GetParam()};
};

TEST_P(WindowsWalkTest, ExactTotals)
{
    struct Case { std::string folder; unsigned long long bytes; };
    const Case cases[] = {
        {"a", 10 + 100 + 1000 + 7 + 13 + 3}, // hidden and system count
        {"a/b", 1100},
        {"empty", 0},
        {"sparse", kFiveGiB + kNoSizeMarker}, // lengths past 32 bits
        {"names", 21 + 2},
        {"deep", 1000},
        {m_long, 1000},                       // a path past MAX_PATH
        {"", 1133 + 0 + kFiveGiB + kNoSizeMarker + 23 + 1000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        const FolderTotal total = Total(c.folder);
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
    }
}

TEST_P(WindowsWalkTest, NotAFolderIsToldApartFromZero)
{
    for (const char* path : {"a/f10", "missing", "missing/below"})
    {
        SCOPED_TRACE(path);
        const FolderTotal total = Total(path);
        EXPECT_FALSE(total.isFolder);
        EXPECT_EQ(total.bytes, 0u);
    }
}

// Real links, where they can be made: each counts the length its listing
// gives it, never its target's, and a link given as the folder is the
// folder it names.
TEST_P(WindowsWalkTest, LinksCountTheirOwnLength)
{
    if (!m_tree.TryLink("links/tofolder", m_tree.Path("a"), true))
        GTEST_SKIP() << "symbolic links cannot be made here (" << GetLastError() << ")";
    ASSERT_TRUE(m_tree.TryLink("links/tofile", m_tree.Path("a/b/f100"), false));
    EXPECT_EQ(Total("links").bytes, 0u); // a link's listed length is its own
    const FolderTotal link = Total("links/tofolder");
    EXPECT_TRUE(link.isFolder);
    EXPECT_EQ(link.bytes, Total("a").bytes);
}

// Links as the listing reports them, through the seam where Wine cannot
// make them: a junction, a symbolic link to a folder and one to a file,
// each with a length of its own. The walk counts those lengths at any
// depth and descends into none of them; the listing marks them as links,
// the folder links as folders.
TEST_P(WindowsWalkTest, ListedLinksCountTheirOwnLengthAtAnyDepth)
{
    m_tree.File("l/junction/inside", 1000);
    m_tree.File("l/deep/dirlink/inside", 2000);
    m_tree.File("l/deep/filelink", 3000);
    m_tree.File("l/plain", 5);
    struct Fake { const wchar_t* name; DWORD tag; DWORD length; };
    const Fake fakes[] = {{L"junction", IO_REPARSE_TAG_MOUNT_POINT, 7},
                          {L"dirlink", IO_REPARSE_TAG_SYMLINK, 11},
                          {L"filelink", IO_REPARSE_TAG_SYMLINK, 13}};
    vorlund::testhooks::alterFound = [&fakes](const std::wstring&, WIN32_FIND_DATAW& found) {
        for (const Fake& fake : fakes)
            if (std::wstring(found.cFileName) == fake.name)
            {
                found.dwFileAttributes |= FILE_ATTRIBUTE_REPARSE_POINT;
                found.dwReserved0 = fake.tag;
                found.nFileSizeHigh = 0;
                found.nFileSizeLow = fake.length;
            }
    };
    EXPECT_EQ(Total("l").bytes, 7u + 11u + 13u + 5u);
    EXPECT_EQ(Total("l/deep").bytes, 11u + 13u);

    const vorlund::FolderListing listing = vorlund::ListFolder(m_tree.Path("l/deep"));
    vorlund::testhooks::alterFound = nullptr;
    ASSERT_EQ(listing.entries.size(), 2u);
    for (const vorlund::FolderEntry& entry : listing.entries)
    {
        const std::string name = listing.Name(entry);
        SCOPED_TRACE(name);
        EXPECT_TRUE(entry.isLink);
        EXPECT_EQ(entry.isFolder, name == "dirlink");
        EXPECT_TRUE(entry.sizeKnown);
        EXPECT_EQ(entry.size, name == "dirlink" ? 11u : 13u);
    }
}

// NTFS takes any UTF-16 name; Wine's file system does not, and the test is
// skipped there.
TEST_P(WindowsWalkTest, UnpairedSurrogateNameIsListedAndTotalled)
{
    const std::string name = LoneSurrogateName();
    const std::u16string wide = vorlund::Utf16FromWtf8(m_tree.Path("odd/" + name));
    m_tree.Folder("odd");
    if (!CreateDirectoryW(std::wstring(wide.begin(), wide.end()).c_str(), nullptr))
        GTEST_SKIP() << "this file system refuses unpaired surrogates (" << GetLastError() << ")";
    m_tree.File("odd/" + name + "/inside", 5);

    const vorlund::FolderListing listing = vorlund::ListFolder(m_tree.Path("odd"));
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(std::string(listing.Name(0)), name);
    EXPECT_TRUE(listing.entries[0].isFolder);
    EXPECT_EQ(Total("odd").bytes, 5u);
    EXPECT_EQ(Total("odd/" + std::string(listing.Name(0))).bytes, 5u);
}

// A folder whose listing is refused (through the seam: Wine grants every
// access) is passed over, counted as missed and told with its plain path;
// so is the folder asked about itself.
TEST_P(WindowsWalkTest, RefusedFoldersAreCountedAndTold)
{
    const std::string refused = m_tree.Path("a/b/c");
    vorlund::testhooks::failFolderRead = [refused](const std::string& folder) {
        return folder == refused ? ERROR_ACCESS_DENIED : 0ul;
    };
    struct Case { const char* folder; bool isFolder; unsigned long long bytes, missed; };
    const Case cases[] = {{"a", true, 10 + 100 + 7 + 13 + 3, 1},
                          {"a/b", true, 100, 1},
                          {"a/b/c", false, 0, 1},
                          {"empty", true, 0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.folder);
        std::vector<std::string> told;
        vorlund::WalkControl control;
        control.unreadable = [&](const std::string& path, bool folder, int error) {
            EXPECT_TRUE(folder);
            EXPECT_EQ(error, ERROR_ACCESS_DENIED);
            told.push_back(path); // one folder: no other thread tells
        };
        const FolderTotal total = m_totals.Total(m_tree.Path(c.folder), &control);
        EXPECT_EQ(total.isFolder, c.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
        EXPECT_EQ(total.missed, c.missed);
        EXPECT_EQ(total.missedError, c.missed ? ERROR_ACCESS_DENIED : 0);
        EXPECT_EQ(told, c.missed ? std::vector<std::string>{refused}
                                 : std::vector<std::string>{});
    }
    vorlund::testhooks::failFolderRead = nullptr;
}

// A share that fails, through the seam: a folder that cannot be read for
// each kind of error a share gives, at the top and deep down, is counted and
// told with its error; one that vanished is churn.
TEST_P(WindowsWalkTest, ShareFailuresAreCountedAndTold)
{
    struct Case { const char* what; const char* folder; DWORD error; unsigned long long bytes; bool told; };
    const Case cases[] = {
        {"an I/O error deep down", "a/b/c", ERROR_IO_DEVICE, 10 + 100 + 7 + 13 + 3, true},
        {"the share dropped", "a/b", ERROR_NETNAME_DELETED, 10 + 7 + 13 + 3, true},
        {"a network error", "a/system", ERROR_UNEXP_NET_ERR, 10 + 100 + 1000 + 7 + 3, true},
        {"the server is gone", "a/b", ERROR_BAD_NETPATH, 10 + 7 + 13 + 3, true},
        {"the folder vanished", "a/b", ERROR_PATH_NOT_FOUND, 10 + 7 + 13 + 3, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string failing = m_tree.Path(c.folder);
        const DWORD error = c.error;
        vorlund::testhooks::failFolderRead = [failing, error](const std::string& folder) {
            return folder == failing ? error : 0ul;
        };
        std::vector<std::string> told;
        std::vector<int> errors;
        vorlund::WalkControl control;
        control.unreadable = [&](const std::string& path, bool folder, int code) {
            EXPECT_TRUE(folder);
            told.push_back(path); // one folder fails: no other thread tells
            errors.push_back(code);
        };
        const FolderTotal total = m_totals.Total(m_tree.Path("a"), &control);
        vorlund::testhooks::failFolderRead = nullptr;
        EXPECT_TRUE(total.isFolder);
        EXPECT_EQ(total.bytes, c.bytes);
        EXPECT_EQ(total.missed, c.told ? 1u : 0u);
        EXPECT_EQ(total.missedError, c.told ? static_cast<int>(error) : 0);
        EXPECT_EQ(told, c.told ? std::vector<std::string>{failing} : std::vector<std::string>{});
        EXPECT_EQ(errors, c.told ? std::vector<int>{static_cast<int>(error)} : std::vector<int>{});
    }
}

// A folder whose listing fails part way (the share drops while its entries
// come): the walk counts it as missed and keeps what was read before; the
// listing keeps the entries found, marked as not whole.
TEST_P(WindowsWalkTest, ListingThatFailsPartWayIsMarked)
{
    for (int i = 0; i < 6; ++i)
        m_tree.File("part/f" + std::to_string(i), 1);
    const std::wstring failing = vorlund::winpath::ExtendedPath(m_tree.Path("part"));
    vorlund::testhooks::failFindNext = [failing](const std::wstring& folder, std::size_t found) {
        return folder == failing && found == 2 ? static_cast<unsigned long>(ERROR_NETNAME_DELETED)
                                               : 0ul;
    };
    const vorlund::FolderListing listing = vorlund::ListFolder(m_tree.Path("part"));
    std::vector<int> told;
    vorlund::WalkControl control;
    control.unreadable = [&](const std::string&, bool, int code) { told.push_back(code); };
    const FolderTotal total = m_totals.Total(m_tree.Path("part"), &control);
    vorlund::testhooks::failFindNext = nullptr;

    EXPECT_TRUE(listing.opened);
    EXPECT_EQ(listing.entries.size(), 2u);
    EXPECT_EQ(listing.missed, 1u);
    EXPECT_EQ(listing.error, ERROR_NETNAME_DELETED); // why the rest is missing
    EXPECT_TRUE(total.isFolder);
    EXPECT_EQ(total.bytes, 2u);
    EXPECT_EQ(total.missed, 1u);
    EXPECT_EQ(total.missedError, ERROR_NETNAME_DELETED);
    EXPECT_EQ(told, std::vector<int>{ERROR_NETNAME_DELETED});
}

INSTANTIATE_TEST_SUITE_P(Threads, WindowsWalkTest,
                         ::testing::Values(1u, vorlund::DefaultWalkThreads()));

// The one decision on a failed request, in the system's error codes.
TEST(ReadFailure, VanishedOrUnreadable)
{
    struct Case { DWORD error; bool vanished; };
    const Case cases[] = {
        {ERROR_FILE_NOT_FOUND, true}, {ERROR_PATH_NOT_FOUND, true}, {ERROR_DIRECTORY, true},
        {ERROR_ACCESS_DENIED, false}, {ERROR_SHARING_VIOLATION, false},
        {ERROR_NETNAME_DELETED, false}, {ERROR_UNEXP_NET_ERR, false},
        {ERROR_BAD_NETPATH, false}, {ERROR_SEM_TIMEOUT, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(vorlund::EntryVanished(static_cast<int>(c.error)), c.vanished);
    }
}

TEST(WindowsListing, HiddenIsAnAttributeNotADot)
{
    TempTree tree;
    tree.File("f/plain", 1234);
    tree.File("f/.dot", 5);
    tree.File("f/hidden", 6);
    tree.Attributes("f/hidden", FILE_ATTRIBUTE_HIDDEN);
    tree.File("f/system", 7);
    tree.Attributes("f/system", FILE_ATTRIBUTE_SYSTEM);
    tree.Folder("f/hiddendir");
    tree.Attributes("f/hiddendir", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY);
    tree.File("f/sparse", kFiveGiB);
    tree.Folder("f/sub");

    const vorlund::FolderListing listing = vorlund::ListFolder(tree.Path("f"));
    ASSERT_TRUE(listing.opened);
    struct Expected { bool isFolder, hidden; unsigned long long size; };
    const std::map<std::string, Expected> expected = {
        {"plain", {false, false, 1234}},
        {".dot", {false, false, 5}},
        {"hidden", {false, true, 6}},
        {"system", {false, true, 7}},
        {"hiddendir", {true, true, 0}},
        {"sparse", {false, false, kFiveGiB}},
        {"sub", {true, false, 0}},
    };
    ASSERT_EQ(listing.entries.size(), expected.size());
    for (const vorlund::FolderEntry& entry : listing.entries)
    {
        const std::string name = listing.Name(entry);
        SCOPED_TRACE(name);
        const auto it = expected.find(name);
        ASSERT_NE(it, expected.end());
        EXPECT_EQ(entry.isFolder, it->second.isFolder);
        EXPECT_EQ(entry.hidden, it->second.hidden);
        EXPECT_EQ(entry.sizeKnown, !entry.isFolder);
        EXPECT_EQ(entry.size, it->second.size);
    }
    EXPECT_FALSE(vorlund::ListFolder(tree.Path("f/plain")).opened);
    EXPECT_FALSE(vorlund::ListFolder(tree.Path("missing")).opened);
}

// Stop ends a listing where it is: the entries read so far, marked as a
// listing that was stopped; a folder that cannot be opened says why.
TEST(WindowsListing, StopEndsAListingAndAFailureSaysWhy)
{
    TempTree tree;
    for (int i = 0; i < 50; ++i)
        tree.File("many/f" + std::to_string(i), 1);
    vorlund::WalkControl control;
    int seen = 0;
    vorlund::testhooks::alterFound = [&](const std::wstring&, WIN32_FIND_DATAW&) {
        if (++seen == 10)
            control.stop.store(true);
    };
    const vorlund::FolderListing listing = vorlund::ListFolder(tree.Path("many"), &control);
    vorlund::testhooks::alterFound = nullptr;
    EXPECT_TRUE(listing.stopped);
    EXPECT_LT(listing.entries.size(), 50u);

    const vorlund::FolderListing missing = vorlund::ListFolder(tree.Path("missing"));
    EXPECT_FALSE(missing.opened);
    EXPECT_TRUE(missing.error == ERROR_FILE_NOT_FOUND || missing.error == ERROR_PATH_NOT_FOUND)
        << missing.error;
}

TEST(WindowsListing, ExtendedPaths)
{
    EXPECT_EQ(vorlund::winpath::VolumeOf(L"\\\\?\\C:\\Users\\me"), L"C:");
    EXPECT_EQ(vorlund::winpath::VolumeOf(L"\\\\?\\UNC\\server\\share\\x"), L"\\\\server\\share");
    EXPECT_EQ(vorlund::winpath::VolumeOf(L"\\\\server\\share"), L"\\\\server\\share");
    struct Case { const char* path; const wchar_t* extended; };
    const Case cases[] = {
        {"C:\\Users\\me", L"\\\\?\\C:\\Users\\me"},
        {"C:/Users/me/", L"\\\\?\\C:\\Users\\me"},
        {"C:\\", L"\\\\?\\C:\\"},
        {"C:\\a\\\\b", L"\\\\?\\C:\\a\\b"},
        {"C:\\a\\..\\b", L"\\\\?\\C:\\b"},
        {"C:\\name. ", L"\\\\?\\C:\\name. "}, // kept as it is
        {"\\\\server\\share\\x", L"\\\\?\\UNC\\server\\share\\x"},
        {"\\\\?\\C:\\as\\is", L"\\\\?\\C:\\as\\is"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(vorlund::winpath::ExtendedPath(c.path), c.extended);
    }
}

} // namespace
