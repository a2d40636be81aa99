// What the window shows of the store, without a display: a row for each
// state of its figure, and a stopped count's lower bound read the same in
// every level above until a count makes it whole.
#include "core/text/pathtext.h"
#include "model/inventoryview.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The size text passes through unchanged, so the expected strings below hold the plain digits and
// unit. Reasons are strerror's, which is why EACCES must read "Permission denied" and EIO
// "Input/output error" in the table.
Wording Plain()
{
    Wording words;
    words.shown = [](const std::string& bytes) { return bytes; };
    words.reason = [](int error) { return std::string(std::strerror(error)); };
    return words;
}

// Fields not set here keep Item's defaults; a test that needs a file, a link or a short count
// changes the returned item before adding it.
Item Folder(const char* name, std::uint64_t size, Figure figure = Figure::Fresh)
{
    Item item;
    item.name = DiskName(name);
    item.isFolder = true;
    item.size = size;
    item.figure = figure;
    return item;
}

// "/top", "/top/music", in the platform's separators.
std::string Path(std::initializer_list<const char*> names)
{
    std::string path;
    for (const char* name : names)
        path += std::string(1, vorlund::kPathSeparator) + name;
    return path;
}

// A level of `folder` listed with `rows`, ended with `outcome`.
void Visit(ItemStore& store, ItemId folder, std::vector<Item> rows, ScanOutcome outcome)
{
    // Copied by value before BeginLevel, so nothing the new level does to the folder can alter
    // what EndLevel is given as its earlier state. Find's result is dereferenced unchecked: the
    // folder must already be in the store.
    const Item before = *store.Find(folder);
    const ItemId first = store.BeginLevel(folder);
    for (const Item& row : rows)
        store.AddRow(folder, row);
    // The outcome decides how the folder's sum reads afterwards: Done gives a plain total,
    // StoppedUnconfirmed a lower bound here and in the levels above.
    store.EndLevel(folder, outcome, LevelReading(), before, first);
}

} // namespace

TEST(InventoryViewTest, ARowShowsItsFigureAndWhatItsMarkMeans)
{
    struct Case
    {
        const char* what;
        bool folder;
        Figure figure;
        bool complete, noAccess, countedShort, link;
        // The errno the row is added with, 0 for none; its text ends the description.
        int error;
        // What the row shows.
        const char* size;
        // Empty where the row shows words instead of a figure, as for "counting" or "no access";
        // the description then has no class either.
        const char* sizeClass;
        const char* description;
    };
    // 5 * 1048576 = 5242880 bytes, shown as "5.00 MB". The same size falls in "Folder < 1GB" for a
    // folder and in "File 1MB - 10MB" for a file.
    const std::uint64_t size = 5 << 20;
    // Marks add up in a fixed order: the one for an earlier count comes before the one for a lower
    // bound, and the description gives its reasons in that order too.
    const Case cases[] = {
        {"a folder counted whole", true, Figure::Fresh, true, false, false, false, 0,
         "5.00 MB", "Folder < 1GB", "folder, Folder < 1GB"},
        {"a file", false, Figure::Fresh, true, false, false, false, 0, "5.00 MB",
         "File 1MB - 10MB", "file, File 1MB - 10MB"},
        {"an earlier count's", true, Figure::Earlier, true, false, false, false, 0, "~ 5.00 MB",
         "Folder < 1GB", "folder, Folder < 1GB, from the count at Start, not yet confirmed"},
        {"being counted", true, Figure::Counting, true, false, false, false, 0,
         "counting\xE2\x80\xA6", "", "folder, being counted"},
        {"not counted", true, Figure::NotCounted, true, false, false, false, 0, "not counted", "",
         "folder, its count was stopped before it"},
        {"not read in full", true, Figure::Fresh, false, false, false, false, EACCES,
         "\xE2\x89\xA5 5.00 MB", "Folder < 1GB",
         "folder, Folder < 1GB, could not be read in full: Permission denied"},
        {"a count below stopped", true, Figure::Fresh, true, false, true, false, 0,
         "\xE2\x89\xA5 5.00 MB", "Folder < 1GB",
         "folder, Folder < 1GB, not counted in full: a count below it was stopped"},
        {"an earlier count's, short", true, Figure::Earlier, false, false, false, false, EIO,
         "~ \xE2\x89\xA5 5.00 MB", "Folder < 1GB",
         "folder, Folder < 1GB, from the count at Start, not yet confirmed, could not be read in "
         "full: Input/output error"},
        {"a folder not opened", true, Figure::Fresh, false, true, false, false, EACCES, "no access",
         "", "folder, could not be opened: Permission denied"},
        {"a file not sized", false, Figure::Fresh, false, true, false, false, EIO, "no access", "",
         "file, its size could not be read: Input/output error"},
        {"a link to a folder", true, Figure::Fresh, true, false, false, true, 0, "5.00 MB",
         "Folder < 1GB", "link to a folder, Folder < 1GB"},
        {"a link", false, Figure::Fresh, true, false, false, true, 0, "5.00 MB",
         "File 1MB - 10MB", "link, File 1MB - 10MB"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new store for each case, so that the row is alone in its level and no earlier case's
        // figures reach it.
        ItemStore store;
        store.StartAt("/top");
        store.BeginLevel(0);
        Item item = Folder("x", size, c.figure);
        item.isFolder = c.folder;
        item.complete = c.complete;
        item.noAccess = c.noAccess;
        item.countedShort = c.countedShort;
        item.isLink = c.link;
        const ItemId id = store.AddRow(0, item, c.error);
        // Only the Earlier cases get a kept tree attached. An empty one will do, since the size
        // shown is the item's own.
        if (c.figure == Figure::Earlier)
            store.SetKnown(id, store.KeepTree(std::make_unique<vorlund::FolderTree>(), 0), 0);

        const RowView row = MakeRow(store, id, Plain());
        EXPECT_EQ(row.name, "x");
        EXPECT_EQ(row.size, c.size);
        EXPECT_EQ(row.sizeClass, c.sizeClass);
        EXPECT_EQ(row.Description(), c.description);
        // The spoken text is the name and the size with its marks, without class or reason.
        EXPECT_EQ(row.Spoken(), std::string("x, ") + c.size);
        // Kind and colour follow from folder or file alone: a link to a folder, or a folder with
        // no access, looks like any other folder here.
        EXPECT_EQ(row.kind, c.folder ? RowView::Kind::Folder : RowView::Kind::File);
        EXPECT_EQ(row.colour, c.folder ? (vorlund::Rgb{65, 131, 106}) : (vorlund::Rgb{0, 0, 32}));
    }
}

// A Start on /top listed music (with deep below it) and docs; deep's visit
// is stopped with a folder made since not counted. Its lower bound reads the
// same on its row, on music's row and line, and on the line of /top; a
// count of deep makes each whole again.
TEST(InventoryViewTest, AStoppedCountsLowerBoundReadsTheSameOnTheWayUp)
{
    ItemStore store;
    store.StartAt(Path({"top"}));
    Visit(store, 0, {Folder("music", 5 << 20), Folder("docs", 1 << 20)}, ScanOutcome::Done);
    // Relies on ids given out in order: the start folder is 0 and the first row added is 1.
    const ItemId music = 1;
    Visit(store, music, {Folder("deep", 5 << 20)}, ScanOutcome::Done);
    // Can be looked up only after music's visit, which adds the row.
    const ItemId deep = store.Find(music)->children[0];
    // The sum is 5 MB from the earlier figure plus 0 for the folder still being counted, so 5.00
    // MB is the least it can be.
    Visit(store, deep, {Folder("old", 5 << 20, Figure::Earlier), Folder("new", 0, Figure::Counting)},
          ScanOutcome::StoppedUnconfirmed);

    const Wording words = Plain();
    // Built anew at each call, so the same call shows the store's state after the later visit.
    const auto line = [&](ItemId folder) {
        LineSubject subject;
        subject.folder = folder;
        return MakeLine(store, subject, words);
    };
    const std::string atLeast = "\xE2\x89\xA5 5.00 MB";
    // Only the folder whose own count was stopped explains the ~ mark; those above speak of a
    // count below.
    EXPECT_EQ(line(deep).tail,
              ": 2 items, " + atLeast + " total (count stopped: ~ marks earlier figures)");
    EXPECT_EQ(MakeRow(store, deep, words).size, atLeast);
    EXPECT_EQ(line(music).tail, ": 1 items, " + atLeast + " total (a count below was stopped)");
    EXPECT_EQ(MakeRow(store, music, words).size, atLeast);
    // 5 MB at least from music plus 1 MB from docs: one short child makes the whole sum a lower
    // bound.
    EXPECT_EQ(line(0).tail,
              ": 2 items, \xE2\x89\xA5 6.00 MB total (a count below was stopped)");
    EXPECT_EQ(line(0).spoken, "top, 2 items, \xE2\x89\xA5 6.00 MB total");
    EXPECT_NE(line(0).tip.find("Open it again to count it."), std::string::npos);
    // The bound goes upward only; music's sibling keeps its plain size.
    EXPECT_EQ(MakeRow(store, store.Find(0)->children[1], words).size, "1.00 MB"); // docs

    // deep counted whole: 4 MB more, made since.
    Visit(store, deep, {Folder("old", 5 << 20), Folder("new", 4 << 20)}, ScanOutcome::Done);
    // 5 + 4 = 9 MB, and 10 MB with docs in the top line. Neither music nor the top folder is
    // visited again: ending deep's level must correct both.
    EXPECT_EQ(line(deep).tail, ": 2 items, 9.00 MB total");
    EXPECT_EQ(MakeRow(store, music, words).size, "9.00 MB");
    EXPECT_EQ(line(music).tail, ": 1 items, 9.00 MB total");
    EXPECT_EQ(line(0).tail, ": 2 items, 10.00 MB total");
    // Checks the store's own state, not just the wording made from it.
    EXPECT_FALSE(store.Figures(0).LowerBound());
}

// The line while a level is scanned: how many subfolders are whole, and a
// folder named only while it is the one still being read; which folder is
// being opened while the level above stays shown.
TEST(InventoryViewTest, TheProgressLineTellsWhatIsCounted)
{
    ItemStore store;
    store.StartAt(Path({"top"}));
    Visit(store, 0, {Folder("music", 5 << 20)}, ScanOutcome::Done);
    const auto tail = [&](Activity doing, std::size_t whole, const char* reading, bool listed = true,
                          std::size_t subfolders = 6) {
        LevelProgress progress;
        progress.activity = doing;
        progress.listed = listed;
        progress.subfolders = subfolders;
        progress.whole = whole;
        progress.reading = reading;
        progress.items = 1234;
        progress.bytes = 3 << 20;
        // Starting concerns the start folder, id 0; the other activities concern music, id 1.
        const LineView line = MakeProgressLine(store, doing == Activity::Starting ? 0 : 1,
                                               progress, Plain());
        // Joined, so the expectations cover the text as read and not where it is split.
        return line.path + line.tail;
    };
    const std::string top = Path({"top"}), music = Path({"top", "music"});
    // Until the level is listed the folder count is left out, although subfolders is 6.
    EXPECT_EQ(tail(Activity::Starting, 0, "", false), top + ": reading, 1234 items, 3.00 MB so far");
    EXPECT_EQ(tail(Activity::Starting, 2, ""),
              top + ": counting, 2 of 6 folders whole, 1234 items, 3.00 MB so far");
    // With 5 of 6 whole, the name passed as still being read follows the activity.
    EXPECT_EQ(tail(Activity::Recounting, 5, "cache-5"),
              music + ": re-counting cache-5, 5 of 6 folders whole, 1234 items, 3.00 MB so far");
    // While opening, only the items read are told, without the 3 MB.
    EXPECT_EQ(tail(Activity::Opening, 0, "", false), "Opening " + music + ": 1234 items read");
    // With no subfolders the "of" part is dropped, not shown as 0 of 0.
    EXPECT_EQ(tail(Activity::Recounting, 0, "", true, 0),
              music + ": re-counting, 1234 items, 3.00 MB so far");
}
