// A first visit after a Start: every row at once from the Start's walk,
// marked, then the level counted again and each figure replaced in place;
// what a stop, an Enter or ".." during that count leaves.
#include "livescanfixture.h"

// The rows of a level as they are while it is counted again, taken at the
// first turn of the window's loop that finds them shown.
struct Snapshot
{
    bool taken = false;
    std::vector<wxString> names, sizes, notes, described;
    wxString summary, picker;
};

// A first visit after a Start shows every row at once from what the
// Start's walk found, marked, then counts the level again and replaces
// each figure in place. Between the Start and the visit a file below a
// subfolder grew by 10 MB, a subfolder went and one was made.
class RecountTest : public LiveScanTest
{
protected:
    void SetUp() override
    {
        LiveScanTest::SetUp();
        m_tree.File("top/music/a/song", 5 << 20);
        m_tree.File("top/music/b/x", 1 << 20);
        m_tree.File("top/music/gone/y", 2 << 20);
        m_tree.File("top/music/list", 100);
        Start(m_top);
        ASSERT_FALSE(m_window->ScanStopped());
        m_tree.File("top/music/a/song", 15 << 20); // 10 MB more
        fs::remove_all(fs::u8path(m_tree.Path("top/music/gone")));
        m_tree.File("top/music/new/z", 3 << 20);
    }

    // Opens "music" while a turn of the loop takes the rows as they are
    // shown during the count, the first turn they are (`during` then runs,
    // on that turn).
    Snapshot OpenMusic(const std::function<void()>& during = nullptr)
    {
        Snapshot shot;
        When take([this] { return m_window->Scanning() && m_window->ShownFolder() != 0; }, [&] {
            shot.taken = true;
            for (long row = 0; row < List()->RowCount(); ++row)
            {
                shot.names.push_back(List()->RowName(row));
                shot.sizes.push_back(List()->RowSize(row));
                shot.notes.push_back(List()->RowNote(row));
                shot.described.push_back(Described(row));
            }
            shot.summary = Summary();
            shot.picker = Picker();
            if (during)
                during();
        });
        Open(wxT("music"));
        return shot;
    }

    // What a screen reader is told of the row: its description.
    wxString Described(long row) const
    {
#ifdef __WXGTK__
        GtkWidget* widget = List()->RowsWindow()->GetConnectWidget();
        AtkObject* table = gtk_widget_get_accessible(widget);
        AtkObject* object = atk_object_ref_accessible_child(table, static_cast<gint>(row));
        const wxString description =
            object ? wxString::FromUTF8(atk_object_get_description(object)) : wxString();
        if (object)
            g_object_unref(object);
        return description;
#else
        (void)row;
        return wxString();
#endif
    }

    std::uint64_t FreshTotal(const char* relative) const
    {
        return vorlund::FolderTotals().Total(m_tree.Path(relative)).bytes;
    }
};

TEST_F(RecountTest, FirstVisitShowsEarlierFiguresAtOnceThenTheFreshOnesInPlace)
{
    GatedWalk(); // the count waits until the rows are taken
    const Snapshot shot = OpenMusic([this] { m_gate->Open(); });
    ASSERT_TRUE(shot.taken) << "the rows were shown during the count";
    // At once: the Start's figure, marked; no row for the folder gone; the
    // one made since, counting; the file as it is.
    const std::vector<wxString> names = {wxT(".."), wxT("a"), wxT("b"), wxT("new"), wxT("list")};
    std::set<wxString> seen(shot.names.begin(), shot.names.end());
    EXPECT_EQ(seen, std::set<wxString>(names.begin(), names.end()));
    for (std::size_t row = 0; row < shot.names.size(); ++row)
    {
        SCOPED_TRACE(shot.names[row]);
        if (shot.names[row] == wxT("a"))
        {
            EXPECT_EQ(shot.sizes[row], wxT("~ 5.00 MB"));
            EXPECT_EQ(shot.notes[row], wxT("from the count at Start, not yet confirmed"));
#ifdef __WXGTK__
            EXPECT_TRUE(shot.described[row].EndsWith(wxT("not yet confirmed")))
                << shot.described[row];
#endif
        }
        if (shot.names[row] == wxT("new"))
        {
            EXPECT_EQ(shot.sizes[row], wxT("counting\u2026"));
            EXPECT_EQ(shot.notes[row], wxT("being counted"));
        }
        if (shot.names[row] == wxT("list"))
        {
            EXPECT_EQ(shot.sizes[row], wxT(" 100 B"));
            EXPECT_TRUE(shot.notes[row].empty());
        }
    }
    EXPECT_TRUE(shot.summary.StartsWith(wxString::FromUTF8(m_tree.Path("top/music")) +
                                        wxT(": re-counting, ")))
        << shot.summary;
    // The picker names the folder whose rows are shown, from the start.
    EXPECT_EQ(shot.picker, wxString::FromUTF8(m_tree.Path("top/music")));

    // After the count: the fresh figures, unmarked, a walk's of each alone.
    EXPECT_FALSE(m_window->ScanStopped());
    const long a = List()->FindRow(wxT("a"));
    ASSERT_NE(a, -1);
    EXPECT_EQ(List()->RowSize(a), wxT("15.00 MB"));
    EXPECT_TRUE(List()->RowNote(a).empty());
    EXPECT_EQ(ItemAt(List()->RowData(a)).size, FreshTotal("top/music/a"));
    const long made = List()->FindRow(wxT("new"));
    ASSERT_NE(made, -1);
    EXPECT_EQ(List()->RowSize(made), wxT("3.00 MB"));
    EXPECT_EQ(ItemAt(List()->RowData(made)).size, FreshTotal("top/music/new"));
#ifdef __WXGTK__
    EXPECT_EQ(Described(a), wxT("folder, Folder < 1GB"));
#endif
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_tree.Path("top/music")) +
                             wxT(": 4 items, 19.00 MB total"));
    EXPECT_TRUE(ItemAt(m_window->ShownFolder()).scanned());
}

// Escape during the count: the level stays as shown, the figures not yet
// confirmed marked, the folder unscanned; opened again, it is counted.
TEST_F(RecountTest, EscapeLeavesTheEarlierFiguresMarkedAndOpeningAgainCounts)
{
    GatedWalk(); // never let through: the count stays under way
    const Snapshot shot = OpenMusic([this] { PressEscape(); });
    ASSERT_TRUE(shot.taken);
    EXPECT_TRUE(m_window->ScanStopped());
    const ItemId music = m_window->ShownFolder();
    EXPECT_EQ(ItemAt(music).parentId, 0);
    EXPECT_FALSE(ItemAt(music).scanned());
    EXPECT_EQ(Picker(), wxString::FromUTF8(m_tree.Path("top/music")));
    const long a = List()->FindRow(wxT("a"));
    ASSERT_NE(a, -1);
    EXPECT_EQ(List()->RowSize(a), wxT("~ 5.00 MB"));
    EXPECT_FALSE(List()->RowNote(a).empty());
    EXPECT_TRUE(Summary().Contains(wxT("(count stopped: ~ marks earlier figures)"))) << Summary();
    // The folder made since has no figure, and nothing counts it: it says
    // so, never "counting…"; the total is a lower bound.
    const long made = List()->FindRow(wxT("new"));
    ASSERT_NE(made, -1);
    EXPECT_EQ(List()->RowSize(made), wxT("not counted"));
    EXPECT_EQ(List()->RowNote(made), wxT("its count was stopped before it"));
    EXPECT_TRUE(Summary().Contains(wxT("items, \u2265 "))) << Summary();

    // ".." and back: the level shows as it was left; opening it counts.
    NormalWalk();
    Activate(0);
    EXPECT_EQ(ItemAt(0).parentId, 0);
    EXPECT_EQ(m_window->ShownFolder(), 0);
    Open(wxT("music"));
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_TRUE(ItemAt(m_window->ShownFolder()).scanned());
    EXPECT_EQ(List()->RowSize(List()->FindRow(wxT("a"))), wxT("15.00 MB"));
}

// Enter on another row during the count stops it and opens that row, which
// is counted whole: back at the level, its figure is the fresh one,
// unmarked, and the folder made since, which nothing counts any more,
// reads "not counted".
TEST_F(RecountTest, ARowCountedByItsOwnVisitIsFreshWhenGoneBackTo)
{
    GatedWalk(); // never let through: the count stays under way
    const Snapshot shot = OpenMusic([this] { Open(wxT("a")); });
    ASSERT_TRUE(shot.taken);
    NormalWalk();
    wxTheApp->Yield(true); // the visit to "a", once the count has stopped
    ASSERT_EQ(FromDisk(ItemAt(m_window->ShownFolder()).name), wxT("a"));
    EXPECT_TRUE(ItemAt(m_window->ShownFolder()).scanned());
    Activate(0); // ".."
    const long a = List()->FindRow(wxT("a"));
    ASSERT_NE(a, -1);
    EXPECT_EQ(List()->RowSize(a), wxT("15.00 MB"));
    EXPECT_TRUE(List()->RowNote(a).empty()) << List()->RowNote(a);
    EXPECT_EQ(ItemAt(List()->RowData(a)).size, FreshTotal("top/music/a"));
    const long made = List()->FindRow(wxT("new"));
    ASSERT_NE(made, -1);
    EXPECT_EQ(List()->RowSize(made), wxT("not counted"));
    const long b = List()->FindRow(wxT("b"));
    ASSERT_NE(b, -1);
    EXPECT_EQ(List()->RowSize(b), wxT("~ 1.00 MB")); // never confirmed

    // Opened again and counted whole, the level forgets what its stopped
    // visit listed, "a"'s level with it: the store holds the Start's level
    // and music's, nothing more, and each row shows its own item.
    Activate(0);
    Open(wxT("music"));
    ASSERT_TRUE(ItemAt(m_window->ShownFolder()).scanned());
    const ItemStore& items = m_window->Items();
    const ItemId music = m_window->ShownFolder();
    EXPECT_EQ(items.size(), 1 + ItemAt(0).children.size() + ItemAt(music).children.size());
    for (long row = 1; row < List()->RowCount(); ++row)
    {
        const Item& item = ItemAt(List()->RowData(row));
        EXPECT_EQ(item.parentId, music);
        EXPECT_EQ(FromDisk(item.name), List()->RowName(row));
    }
    EXPECT_EQ(List()->RowSize(List()->FindRow(wxT("a"))), wxT("15.00 MB"));
    Open(wxT("a"));
    EXPECT_EQ(List()->RowName(1), wxT("song"));
}

// The rows shown during the count may be moved in: the row moved to stays
// current when the count ends.
TEST_F(RecountTest, TheRowMovedToDuringTheCountStaysCurrent)
{
    GatedWalk(); // the count waits until the row is moved to
    const Snapshot shot = OpenMusic([this] {
        List()->SetItemState(3, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                             wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
        m_gate->Open();
    });
    ASSERT_TRUE(shot.taken);
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(CurrentRow(), 3);
}

// ".." during the count stops it and goes back at once.
TEST_F(RecountTest, GoingBackDuringTheCountGoesBack)
{
    GatedWalk(); // never let through: the count stays under way
    const Snapshot shot = OpenMusic([this] { Activate(0); });
    ASSERT_TRUE(shot.taken);
    wxTheApp->Yield(true); // what the ".." asked for, once the count has stopped
    EXPECT_EQ(m_window->ShownFolder(), 0);
    EXPECT_EQ(List()->RowName(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)),
              wxT("music"));
}

// While a folder is being opened (its listing held, as on a slow share)
// the level above stays shown, whole, and the line says which folder is
// being opened; Enter on another of its rows gives the visit up and opens
// that row.
TEST_F(RecountTest, WhileAFolderOpensTheLevelAboveStaysAndActs)
{
    GatedListing();
    const std::vector<wxString> top = Names();
    std::vector<wxString> shown;
    wxString line;
    ItemId shownFolder = -1;
    When enter(
        [this] { return WalkHeld()() && Summary().StartsWith(wxT("Opening ")); },
        [&] {
            shown = Names();
            line = Summary();
            shownFolder = m_window->ShownFolder();
            const long d3 = List()->FindRow(wxT("d3"));
            List()->SetItemState(d3, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                                 wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
            PressEnter();
            m_gate->Open();
        });
    const ItemId music = List()->RowData(List()->FindRow(wxT("music")));
    Open(wxT("music"));
    ASSERT_TRUE(enter.Done());
    wxTheApp->Yield(true); // d3 is opened once music's visit has been given up
    EXPECT_EQ(shownFolder, 0);
    EXPECT_EQ(shown, top);
    EXPECT_EQ(line, wxT("Opening ") + wxString::FromUTF8(m_tree.Path("top/music")) + wxT("\u2026"));
    EXPECT_EQ(ItemAt(music).level, Level::NotListed);
    ASSERT_EQ(FromDisk(ItemAt(m_window->ShownFolder()).name), wxT("d3"));
    EXPECT_TRUE(ItemAt(m_window->ShownFolder()).scanned());
    EXPECT_EQ(Picker(), wxString::FromUTF8(m_tree.Path("top/d3")));
}
