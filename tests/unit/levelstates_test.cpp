// The states of a level's rows and of its folder, as the item store's
// operations of a level leave them: a first visit to "music" after a Start,
// stopped or ended at each of its phases, with a subfolder grown, one made
// and one removed since the Start. No display.
#include "core/text/pathtext.h"
#include "model/itemstore.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <string>
#include <vector>

namespace
{

Item Folder(const char* name, std::uint64_t size, Figure figure)
{
    Item item;
    item.name = DiskName(name);
    item.isFolder = true;
    item.size = size;
    item.figure = figure;
    return item;
}

Item File(const char* name, std::uint64_t size)
{
    Item item;
    item.name = DiskName(name);
    item.size = size;
    return item;
}

// A Start on /top found "music" (5 MB below it) beside "docs".
struct Started
{
    ItemStore store;
    ItemId music = 0, docs = 0;

    Started()
    {
        store.StartAt("/top");
        store.BeginLevel(0);
        music = store.AddRow(0, Folder("music", 5 << 20, Figure::Fresh));
        docs = store.AddRow(0, Folder("docs", 1 << 20, Figure::Fresh));
        store.EndLevel(0, ScanOutcome::Done, LevelReading(), *store.Find(0), 1);
    }
};

// How far the visit had come when it ended.
enum class Phase
{
    Listing,   // the folder being read: no row yet
    RowsAdded, // some of its rows in, not all
    Recount,   // every row shown, "a" confirmed, "b" and "new" not yet
    Counted,   // every row confirmed
};

struct Case
{
    const char* what;
    Phase phase;
    ScanOutcome outcome;
    // Each row's state once the level has ended ("" where the row is gone).
    std::vector<Figure> rows; // a, b, new, list
    Level level;              // the folder's
    Figure own;               // the folder's row in the level above
    std::size_t notCounted;
};

std::string Name(const Figure figure)
{
    switch (figure)
    {
    case Figure::Fresh: return "fresh";
    case Figure::Earlier: return "earlier";
    case Figure::Counting: return "counting";
    case Figure::NotCounted: return "not counted";
    }
    return "?";
}

} // namespace

TEST(LevelStatesTest, AVisitEndedAtEachPhaseSettlesEveryRow)
{
    const std::vector<Case> cases = {
        // Stop, Escape, ".." or Enter on another row before the level is
        // shown whole: the visit is given up, nothing of it kept.
        {"stopped while listing", Phase::Listing, ScanOutcome::Stopped, {}, Level::NotListed,
         Figure::Fresh, 0},
        {"stopped while its rows were added", Phase::RowsAdded, ScanOutcome::Stopped, {},
         Level::NotListed, Figure::Fresh, 0},
        {"not opened", Phase::Listing, ScanOutcome::NotOpened, {}, Level::NotListed,
         Figure::Fresh, 0},
        // The same during the count: the level stays shown; what was
        // confirmed is fresh, the earlier figures stay marked, the folder
        // made since has no figure, and says so.
        {"stopped during the count", Phase::Recount, ScanOutcome::StoppedUnconfirmed,
         {Figure::Fresh, Figure::Earlier, Figure::NotCounted, Figure::Fresh},
         Level::Unconfirmed, Figure::Fresh, 1},
        // Counted: every row and the folder's own are fresh.
        {"counted", Phase::Counted, ScanOutcome::Done,
         {Figure::Fresh, Figure::Fresh, Figure::Fresh, Figure::Fresh}, Level::Listed,
         Figure::Fresh, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Started top;
        ItemStore& store = top.store;
        const Item before = *store.Find(top.music);
        const ItemId first = store.BeginLevel(top.music);
        std::uint64_t total = 0;
        if (c.phase != Phase::Listing)
        {
            // a grew from 3 MB to 13 MB since the Start; b is as it was;
            // "new" was made since ("gone" was removed: no row).
            store.AddRow(top.music, Folder("a", 3 << 20, Figure::Earlier));
            store.AddRow(top.music, Folder("b", 2 << 20, Figure::Earlier));
            total = 5 << 20;
        }
        if (c.phase == Phase::Recount || c.phase == Phase::Counted)
        {
            store.AddRow(top.music, Folder("new", 0, Figure::Counting));
            store.AddRow(top.music, File("list", 100));
            total += 100;
            store.ConfirmRow(first, Folder("a", 13 << 20, Figure::Fresh), 0);
            total += 10 << 20;
        }
        if (c.phase == Phase::Counted)
        {
            store.ConfirmRow(first + 1, Folder("b", 2 << 20, Figure::Fresh), 0);
            store.ConfirmRow(first + 2, Folder("new", 4 << 20, Figure::Fresh), 0);
            total += 4 << 20;
        }
        store.EndLevel(top.music, c.outcome, LevelReading(), before, first);

        const Item& music = *store.Find(top.music);
        const LevelFigures level = store.Figures(top.music);
        EXPECT_EQ(music.level, c.level);
        EXPECT_EQ(Name(music.figure), Name(c.own));
        EXPECT_EQ(level.notCounted, c.notCounted);
        ASSERT_EQ(music.children.size(), c.rows.size());
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(Name(store.Find(music.children[i])->figure), Name(c.rows[i]))
                << store.Find(music.children[i])->name.Bytes();
        if (c.rows.empty())
        {
            // Given up: the store as the Start left it, the folder's figure
            // the Start's.
            EXPECT_EQ(store.NextId(), first);
            EXPECT_EQ(music.size, 5u << 20);
            EXPECT_FALSE(music.LowerBound());
            continue;
        }
        // Its row in the level above is what its level lists, at least
        // that much where a row was not counted; so is the level above's
        // total.
        EXPECT_EQ(level.total, total);
        EXPECT_EQ(music.size, total);
        EXPECT_EQ(music.countedShort, c.notCounted > 0);
        EXPECT_EQ(store.Figures(0).total, total + (1u << 20));
        EXPECT_EQ(store.Figures(0).LowerBound(), c.notCounted > 0);
    }
}

// A folder of a level whose count was stopped, counted whole by a visit of
// its own, is fresh where that level shows it; the rows of the stopped
// level it did not count stay as they were.
TEST(LevelStatesTest, AFolderCountedByItsOwnVisitIsFreshInTheLevelAbove)
{
    Started top;
    ItemStore& store = top.store;
    const Item before = *store.Find(top.music);
    const ItemId first = store.BeginLevel(top.music);
    const ItemId a = store.AddRow(top.music, Folder("a", 3 << 20, Figure::Earlier));
    const ItemId made = store.AddRow(top.music, Folder("new", 0, Figure::Counting));
    store.EndLevel(top.music, ScanOutcome::StoppedUnconfirmed, LevelReading(), before, first);
    ASSERT_EQ(store.Find(a)->figure, Figure::Earlier);
    EXPECT_EQ(store.Find(made)->figure, Figure::NotCounted);

    // Enter on "a": its own level is counted whole, 13 MB.
    const Item aBefore = *store.Find(a);
    const ItemId aFirst = store.BeginLevel(a);
    store.AddRow(a, File("song", 13 << 20));
    store.EndLevel(a, ScanOutcome::Done, LevelReading(), aBefore, aFirst);
    EXPECT_EQ(store.Find(a)->figure, Figure::Fresh);
    EXPECT_EQ(store.Find(a)->size, 13u << 20);
    EXPECT_TRUE(store.Find(a)->scanned());
    EXPECT_EQ(store.Find(made)->figure, Figure::NotCounted);
    EXPECT_EQ(store.Find(top.music)->level, Level::Unconfirmed);

    // Opened again, "music" begins anew and, given up, is as it was left.
    const Item left = *store.Find(top.music);
    const ItemId again = store.BeginLevel(top.music);
    EXPECT_TRUE(store.Find(top.music)->children.empty());
    store.AddRow(top.music, Folder("a", 13 << 20, Figure::Fresh));
    store.EndLevel(top.music, ScanOutcome::Stopped, LevelReading(), left, again);
    EXPECT_EQ(store.NextId(), again);
    EXPECT_EQ(store.Find(top.music)->level, Level::Unconfirmed);
    EXPECT_EQ(store.Find(top.music)->children.size(), 2u);
}

// A level begun again and ended forgets the rows its earlier visit listed,
// and what was listed below them; the levels listed since move down, whole.
TEST(LevelStatesTest, ALevelBegunAgainForgetsWhatItsEarlierVisitListed)
{
    Started top;
    ItemStore& store = top.store;
    const auto visit = [&store](ItemId folder, ScanOutcome outcome,
                                std::vector<std::pair<Item, int>> rows, Renumbering* moved = nullptr) {
        const Item before = *store.Find(folder);
        const ItemId first = store.BeginLevel(folder);
        for (const auto& [row, error] : rows)
            store.AddRow(folder, row, error);
        store.EndLevel(folder, outcome, LevelReading(), before, first, moved);
        return first;
    };
    // music's count stopped with "a" and "new" shown; a visit to "a", one
    // to docs; then music opened again and counted whole.
    const ItemId a = visit(top.music, ScanOutcome::StoppedUnconfirmed,
                           {{Folder("a", 3, Figure::Earlier), 0}, {Folder("new", 0, Figure::Counting), 0}});
    visit(a, ScanOutcome::Done, {{File("song", 13), EACCES}});
    const ItemId letter = visit(top.docs, ScanOutcome::Done,
                                {{File("letter", 1), EIO}, {Folder("scans", 2, Figure::Fresh), 0}});
    const std::size_t before = store.size();
    Renumbering moved;
    const ItemId again = visit(top.music, ScanOutcome::Done,
                               {{Folder("a", 13, Figure::Fresh), 0}, {File("b", 1), 0}}, &moved);

    EXPECT_EQ(store.size(), before + 2 - 3); // "a", "new" and "song" gone
    EXPECT_EQ(moved(a), -1);
    EXPECT_EQ(moved(a + 2), -1);
    EXPECT_EQ(moved(top.docs), top.docs);
    const auto names = [&store](ItemId folder) {
        std::string text;
        const ChildIds& rows = store.Find(folder)->children;
        for (std::size_t i = 0; i < rows.size(); ++i)
        {
            const Item& row = *store.Find(rows[i]);
            text += std::string(i ? " " : "") + row.name.Bytes();
            EXPECT_EQ(row.parentId, folder) << row.name.Bytes();
        }
        return text;
    };
    EXPECT_EQ(names(top.music), "a b");
    EXPECT_EQ(names(top.docs), "letter scans");
    EXPECT_EQ(store.Find(top.music)->children[0], moved(again));
    EXPECT_EQ(store.ErrorOf(moved(letter)), EIO);
    std::string scans = "/top";
    vorlund::AppendName(scans, "docs");
    vorlund::AppendName(scans, "scans");
    EXPECT_EQ(store.PathOf(moved(letter) + 1), scans);
    EXPECT_EQ(store.Find(top.music)->level, Level::Listed);
}
