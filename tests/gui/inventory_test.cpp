// The inventory: Start, the scan, the list, navigation and file details,
// driven through the window's real events on temporary trees.
#include "inventoryfixture.h"

TEST_F(InventoryTest, StartRecordsTheFolderAndItsEntries)
{
    m_tree.File("top/s1/inner", 100);
    m_tree.Folder("top/s2");
    m_tree.File("top/a", 1);
    m_tree.File("top/b", 2);
    m_tree.File("top/c", 3);
    const std::string top = m_tree.Path("top");

    Start(top);

    const std::vector<wxString> order = ExpectedOrder(top);
    ASSERT_EQ(Names(), order);
    EXPECT_EQ(m_window->NextId(), 6);
    EXPECT_EQ(m_window->Items().size(), 6u);

    const Item& root = ItemAt(0);
    EXPECT_TRUE(root.isFolder);
    EXPECT_TRUE(root.scanned());
    EXPECT_EQ(root.parentId, 0);
    EXPECT_EQ(wxString(m_window->ItemPath(0)), wxString::FromUTF8(top));
    EXPECT_TRUE(root.name.empty());
    EXPECT_EQ(root.size, 106u);
    ASSERT_EQ(root.children.size(), 5u);

    const std::vector<Row> rows = Rows();
    for (long id = 1; id <= 5; ++id)
    {
        SCOPED_TRACE(id);
        const Item& item = ItemAt(id);
        EXPECT_EQ(root.children[id - 1], id);
        EXPECT_EQ(rows[id - 1].data, id);
        EXPECT_EQ(item.name, order[id - 1]);
        EXPECT_EQ(item.parentId, 0);
        EXPECT_FALSE(item.scanned());
        EXPECT_EQ(item.isFolder, id <= 2);
        EXPECT_EQ(wxString(m_window->ItemPath(id)), wxString::FromUTF8(top) + Sep() + FromDisk(item.name));
    }
    EXPECT_EQ(ItemAt(order[0] == wxT("s1") ? 1 : 2).size, 100u);
    EXPECT_EQ(Summary(), wxString::FromUTF8(top) + wxT(": 5 items,  106 B total"));

    m_window->ClearContent();
    m_window->ClearContent();
    EXPECT_EQ(m_window->NextId(), 0);
    EXPECT_TRUE(m_window->Items().empty());

    Start(top);
    Start(top);
    EXPECT_EQ(m_window->NextId(), 6);
    EXPECT_EQ(ItemAt(0).parentId, 0);
    EXPECT_EQ(ItemAt(0).children.size(), 5u);
}

TEST_F(InventoryTest, NameColumnFitsItsWidestEntry)
{
    const wxString longest = wxT("a rather long name for a file in this folder");
    m_tree.File("top/short", 1);
    m_tree.File("top/" + longest.ToStdString(), 1);
    m_tree.Folder("top/sub");
    Start(m_tree.Path("top"));

    const int text = List()->GetTextExtent(longest).x;
    EXPECT_GE(List()->GetColumnWidth(0), text + 16);
    EXPECT_LE(List()->GetColumnWidth(0), text + 16 + 40);
    EXPECT_EQ(List()->GetColumnWidth(1), 150);
}

// However short the names, the Name column keeps its header in view.
TEST_F(InventoryTest, NameColumnIsNeverNarrowerThanItsHeader)
{
    m_tree.File("top/a", 1);
    Start(m_tree.Path("top"));
    EXPECT_GT(List()->GetColumnWidth(0), List()->GetTextExtent(wxT("Name")).x);
}

// Column 0 is exactly as wide as its widest entry laid out, icon and
// margin added, whichever names an estimate of widths would rank first:
// kerned pairs, narrow and wide letters, combining marks, Arabic. The
// folder, measured first, is kerned much narrower than its letters' sum;
// the widest is a file whose letters sum to less than the folder's.
TEST_F(InventoryTest, NameColumnWidthIsExact)
{
    m_tree.Folder("top/AVAVAVAVAVAVAVAVAVAV");
    const char* names[] = {
        "AAAAAAAAAAVVVVVVVVV", "WWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
        "Te To Ta Yo LT AV", "mmmmmmm", "e\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81",
        "\xD9\x85\xD9\x84\xD9\x81 \xD9\x85\xD9\x84\xD9\x81 \xD9\x85\xD9\x84\xD9\x81",
        "short",
    };
    for (const char* name : names)
        m_tree.File(std::string("top/") + name, 1);
    Start(m_tree.Path("top"));

    EXPECT_EQ(List()->GetColumnWidth(0), ExactNameWidth());
}

// A name that is no valid text is shown with escapes, and the column fits
// what is shown, measured while the folder is read as well as from its row.
TEST_F(InventoryTest, NameColumnFitsANameShownWithEscapes)
{
    m_tree.File("top/short", 1);
    m_tree.File("top/raw \xFF\xFE bytes, no text", 1);
    for (const bool drillDown : {false, true})
    {
        SCOPED_TRACE(drillDown);
        if (drillDown)
        {
            m_tree.Folder("up/top");
            m_tree.File("up/top/short", 1);
            m_tree.File("up/top/raw \xFF\xFE bytes, no text", 1);
            Start(m_tree.Path("up"));
            Open(wxT("top"));
            ASSERT_EQ(List()->RowName(0), wxT(".."));
        }
        else
        {
            Start(m_tree.Path("top"));
        }
        EXPECT_EQ(List()->GetColumnWidth(0), ExactNameWidth());
    }
}

// The subfolders' rows show while the scan goes on, the first at once, but
// the list is repainted at most 25 times a second, not after every row.
TEST_F(InventoryTest, SubfolderRowsArePaintedAtABoundedRate)
{
    for (int i = 0; i < 400; ++i)
        m_tree.File("top/d" + std::to_string(i) + "/f", 1);
    m_tree.File("top/file", 1);
    ScanStages stages;
    MainWindow::s_scanStages = &stages;
    const auto start = std::chrono::steady_clock::now();
    Start(m_tree.Path("top"));
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    MainWindow::s_scanStages = nullptr;

    EXPECT_EQ(List()->RowCount(), 401);
    EXPECT_GE(stages.repaints, 1u);
    EXPECT_LE(stages.repaints, 1u + static_cast<unsigned>(seconds / 0.04));
}

TEST_F(InventoryTest, RowsShowSizeClassesAtEveryBound)
{
    struct Case { const char* name; bool folder; unsigned long long bytes;
                  const char* text; wxColour colour; };
    const Case cases[] = {
        {"d1", true, 1073741824ULL, "1024.00 MB", wxColour(65, 131, 106)},
        {"d2", true, 1073741825ULL, "1.00 GB", wxColour(160, 0, 0)},
        {"d3", true, 10737418240ULL, "10.00 GB", wxColour(160, 0, 0)},
        {"d4", true, 10737418241ULL, "10.00 GB", wxColour(255, 0, 0)},
        {"d5", true, 0, "0.00 MB", wxColour(65, 131, 106)},
        {"f0", false, 0, "   0 B", wxColour(138, 138, 138)},
        {"f1", false, 1024, "1024 B", wxColour(138, 138, 138)},
        {"f2", false, 1025, "1.00 KB", wxColour(138, 138, 138)},
        {"f3", false, 10240, "10.00 KB", wxColour(138, 138, 138)},
        {"f4", false, 10241, "10.00 KB", wxColour(63, 63, 63)},
        {"f5", false, 1048576, "1024.00 KB", wxColour(63, 63, 63)},
        {"f6", false, 1048577, "1.00 MB", wxColour(0, 0, 32)},
        {"f7", false, 1073741824ULL, "1024.00 MB", wxColour(0, 0, 192)},
        {"f8", false, 1073741825ULL, "1.00 GB", wxColour(0, 0, 255)},
        {"f9", false, 4294967295ULL, "4.00 GB", wxColour(0, 0, 255)},
    };
    for (const Case& c : cases)
    {
        if (c.folder)
            m_tree.File(std::string("top/") + c.name + "/big", c.bytes);
        else
            m_tree.File(std::string("top/") + c.name, c.bytes);
    }
    Start(m_tree.Path("top"));

    for (const Row& row : Rows())
    {
        SCOPED_TRACE(row.name);
        const Case* c = nullptr;
        for (const Case& candidate : cases)
            if (row.name == candidate.name)
                c = &candidate;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(row.size, c->text);
        EXPECT_EQ(row.colour, c->colour);
        EXPECT_EQ(row.image, c->folder ? 0 : 1);
        EXPECT_EQ(ItemAt(row.data).name, row.name);
        EXPECT_EQ(ItemAt(row.data).size, c->bytes);
    }
    EXPECT_EQ(Rows().size(), std::size(cases));
}

TEST_F(InventoryTest, SummaryUnitsAndAPathWithSpecialCharacters)
{
    const struct { unsigned long long bytes; const char* tail; } cases[] = {
        {1024, ": 1 items, 1024 B total"},
        {1025, ": 1 items, 1 KB total"},
        {1048576, ": 1 items, 1024 KB total"},
        {1048577, ": 1 items, 1.00 MB total"},
        {1073741825ULL, ": 1 items, 1.00 GB total"},
    };
    for (const auto& c : cases)
    {
        const std::string folder = "100%s &d" + std::to_string(c.bytes);
        m_tree.File(folder + "/only", c.bytes);
        Start(m_tree.Path(folder));
        EXPECT_EQ(Summary(), wxString::FromUTF8(m_tree.Path(folder)) + c.tail);
    }
    m_tree.Folder("empty");
    Start(m_tree.Path("empty"));
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(List()->GetColumnCount(), 2);
    EXPECT_TRUE(ItemAt(0).scanned());
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_tree.Path("empty")) +
                             wxT(": 0 items,    0 B total"));
}

TEST_F(InventoryTest, DrillDownAndBackFromMemory)
{
    m_tree.File("top/sub/deeper/x", 10);
    m_tree.File("top/sub/y", 20);
    m_tree.File("top/other/z", 30);
    m_tree.File("top/file", 5);
    const std::string top = m_tree.Path("top");
    Start(top);
    const std::vector<wxString> topRows = Names();
    EXPECT_EQ(List()->FindRow(wxT("..")), -1);
    EXPECT_EQ(CurrentRow(), 0);

    Open(wxT("sub"));
    EXPECT_EQ(CurrentRow(), 0);
    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, wxT(".."));
    EXPECT_EQ(rows[0].size, wxT("go back"));
    EXPECT_EQ(rows[0].colour, wxColour(128, 0, 0));
    EXPECT_EQ(rows[0].image, 0);
    EXPECT_EQ(rows[0].data, 0);
    EXPECT_EQ(rows[1].name, wxT("deeper"));
    EXPECT_EQ(Picker(), wxString::FromUTF8(Join(top, "sub")));
    EXPECT_EQ(Summary(), wxString::FromUTF8(Join(top, "sub")) + wxT(": 2 items,   30 B total"));

    // The disk changes; the second visit still shows what was found. Going
    // back makes the folder left the current row, selected.
    m_tree.File("top/sub/later", 1000);
    const long subRow = std::find(topRows.begin(), topRows.end(), wxT("sub")) - topRows.begin();
    Activate(0);
    EXPECT_EQ(Names(), topRows);
    EXPECT_EQ(CurrentRow(), subRow);
    EXPECT_EQ(List()->GetItemState(subRow, wxLIST_STATE_SELECTED), wxLIST_STATE_SELECTED);
    EXPECT_EQ(List()->GetSelectedItemCount(), 1);
    EXPECT_EQ(Picker(), wxString::FromUTF8(top));
    Open(wxT("sub"));
    EXPECT_EQ(Rows().size(), 3u);
    EXPECT_EQ(CurrentRow(), 0);
    const long nextId = m_window->NextId();

    Open(wxT("deeper"));
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].data, 0); // the parent row leads to "sub"
    Activate(0);
    EXPECT_EQ(Names()[0], wxT(".."));
    EXPECT_EQ(m_window->NextId(), nextId + 1);
    EXPECT_EQ(CurrentRow(), List()->FindRow(wxT("deeper")));

    // Enter acts on the current row: the folder just left, opened again.
    PressEnter();
    EXPECT_EQ(Picker(), wxString::FromUTF8(Join(Join(top, "sub"), "deeper")));
    EXPECT_EQ(Rows().size(), 2u);
    Activate(0);
    Activate(0); // ".." back to the top
    EXPECT_EQ(Names(), topRows);
    EXPECT_EQ(CurrentRow(), subRow);
    PressEnter(); // into "sub" again
    EXPECT_EQ(Picker(), wxString::FromUTF8(Join(top, "sub")));

    // Start from the folder navigation left in the picker.
    Start(Picker().ToStdString());
    EXPECT_EQ(List()->FindRow(wxT("..")), -1);
    EXPECT_EQ(m_window->NextId(), 4); // sub, deeper, y, later
    EXPECT_EQ(wxString(m_window->ItemPath(0)), wxString::FromUTF8(Join(top, "sub")));
}

TEST_F(InventoryTest, HiddenEntriesFollowTheCheckBox)
{
    m_tree.File("top/.hidden", 7);
    m_tree.File("top/.hiddendir/x", 9);
    m_tree.File("top/visible", 1);
    m_tree.File("top/sub/.h", 100);
    m_tree.File("top/sub/v", 10);
    Hide({"top/.hidden", "top/.hiddendir", "top/sub/.h"});
    const std::string top = m_tree.Path("top");

    Start(top);
    EXPECT_EQ(List()->GetItemCount(), 2);
    EXPECT_EQ(ItemAt(0).size, 111u); // sub counts its hidden file
    const long sub = List()->FindRow(wxT("sub"));
    const ItemId subId = List()->RowData(sub);
    EXPECT_EQ(ItemAt(subId).size, 110u);

    // Drilling in lists only the visible entries, and the folder's size
    // becomes what they hold; the summary line says what was left out.
    Activate(sub);
    EXPECT_EQ(Names(), (std::vector<wxString>{wxT(".."), wxT("v")}));
    EXPECT_EQ(ItemAt(subId).size, 10u);
    EXPECT_TRUE(Summary().EndsWith(wxT("(1 hidden item not listed)"))) << Summary();
    Activate(0);
    EXPECT_EQ(Rows()[List()->FindRow(wxT("sub"))].size, wxT("0.00 MB"));
    EXPECT_EQ(Summary(), wxString::FromUTF8(top) +
                             wxT(": 2 items,   11 B total (2 hidden items not listed)"));
    EXPECT_TRUE(m_window->SummaryText()->GetToolTipText().Contains(
        wxT("Tick \u201CInclude hidden files\u201D and press Start to count them.")));

    m_window->HiddenCheckBox()->SetValue(true);
    Start(top);
    EXPECT_EQ(List()->GetItemCount(), 4);
    EXPECT_NE(List()->FindRow(wxT(".hidden")), -1);
    EXPECT_NE(List()->FindRow(wxT(".hiddendir")), -1);
    EXPECT_EQ(ItemAt(0).size, 127u);
    EXPECT_FALSE(Summary().Contains(wxT("hidden"))) << "nothing left out";
}

// A folder whose entries are all hidden (a home folder's space is mostly
// in .cache, .local ...) does not read as empty with nothing said; one
// without hidden entries says nothing of them.
TEST_F(InventoryTest, HiddenEntriesLeftOutAreSaid)
{
    m_tree.File("home/.cache/big", 5000);
    m_tree.File("home/.local/x", 10);
    m_tree.File("home/.profile", 1);
    m_tree.File("plain/a", 1);
    Hide({"home/.cache", "home/.local", "home/.profile"});
    Start(m_tree.Path("home"));
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_tree.Path("home")) +
                             wxT(": 0 items,    0 B total (3 hidden items not listed)"));
    Start(m_tree.Path("plain"));
    EXPECT_FALSE(Summary().Contains(wxT("hidden"))) << Summary();
    EXPECT_FALSE(m_window->SummaryText()->GetToolTipText().Contains(wxT("hidden")));
}

TEST_F(InventoryTest, FolderThatCannotBeOpened)
{
    m_tree.File("top/sub/x", 10);
    m_tree.File("top/f", 1);
    const std::string top = m_tree.Path("top");
    Start(top);
    const wxString summary = Summary();

    Start(Join(top, "missing"));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text.BeforeFirst('\n'),
              wxT("Unable to opet directory ") + wxString::FromUTF8(Join(top, "missing")));
    EXPECT_EQ(g_messages[0].caption, wxT("Message"));
    EXPECT_EQ(g_messages[0].style, wxOK | wxCENTRE);
    // Nothing of the folder shown before stays: the list is empty, and the
    // line says what became of the Start.
    EXPECT_EQ(List()->GetColumnCount(), 2);
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(Summary(), wxString::FromUTF8(Join(top, "missing")) + wxT(": could not be opened"));
    EXPECT_FALSE(ItemAt(0).scanned());

    // A subfolder that vanished after its parent's scan: the level above
    // stays shown, whole, with its line and its path in the field.
    Start(top);
    EXPECT_EQ(Summary(), summary);
    const std::vector<wxString> names = Names();
    const long sub = List()->FindRow(wxT("sub"));
    const ItemId subId = List()->RowData(sub);
    fs::remove_all(fs::u8path(m_tree.Path("top/sub")));
    Activate(sub);
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(Names(), names);
    EXPECT_EQ(Summary(), wxString::FromUTF8(top) + wxT(": 2 items,   11 B total"));
    EXPECT_FALSE(ItemAt(subId).scanned());
    EXPECT_EQ(ItemAt(subId).size, 10u); // the figure found before is kept
    EXPECT_EQ(Picker(), wxString::FromUTF8(top));

    Open(wxT("sub")); // tried again, still gone
    EXPECT_EQ(g_messages.size(), 3u);

    // The path in the box is escaped as in the list: a direction override
    // cannot turn the text around it.
    const wxString reversing = wxString::FromUTF8(top) + Sep() + wxT("gone\u202Eevil\nname");
    m_window->DirPicker()->GetTextCtrl()->ChangeValue(reversing);
    PressStart();
    ASSERT_EQ(g_messages.size(), 4u);
    EXPECT_EQ(g_messages[3].text.BeforeFirst('\n'),
              wxT("Unable to opet directory ") + wxString::FromUTF8(top) + Sep() +
                  wxT("gone\\u{202E}evil\\nname"));
}

// The box of a folder that could not be opened says why on its second
// line, in the system's words, as vorlund-total gives them.
TEST_F(InventoryTest, FailureBoxSaysWhy)
{
    m_tree.File("top/file", 1);
    m_tree.File("top/closed/x", 1);
    const std::string top = m_tree.Path("top");
    // Where permissions do not apply (root, Wine), the folder opens.
    const bool permissions = PermissionsApply();
#ifndef _WIN32
    chmod(m_tree.Path("top/closed").c_str(), 0);
#endif
    const struct
    {
        std::string path;
        const wchar_t* why; // POSIX's words; on Windows the system's own
    } cases[] = {
        {Join(top, "missing"), L"No such file or directory"},
        {Join(top, "file"), L"Not a directory"},
        {Join(top, "closed"), L"Permission denied"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.path);
        if (c.path == Join(top, "closed") && !permissions)
            continue;
        g_messages.clear();
        Start(c.path);
        ASSERT_EQ(g_messages.size(), 1u);
        const wxString text = g_messages[0].text;
        EXPECT_EQ(text.BeforeFirst('\n'),
                  wxT("Unable to opet directory ") + wxString::FromUTF8(c.path));
#ifdef _WIN32
        EXPECT_FALSE(text.AfterFirst('\n').empty());
        EXPECT_FALSE(text.AfterFirst('\n').StartsWith(wxT("error ")));
#else
        EXPECT_EQ(text.AfterFirst('\n'), wxString(c.why));
#endif
    }
    // The same reason when a visit's folder cannot be opened.
    Start(top);
    if (permissions)
    {
        g_messages.clear();
        Open(wxT("closed"));
        ASSERT_EQ(g_messages.size(), 1u);
        EXPECT_TRUE(g_messages[0].text.EndsWith(wxT("\nPermission denied"))) << g_messages[0].text;
    }
#ifndef _WIN32
    chmod(m_tree.Path("top/closed").c_str(), 0755);
#endif
}

TEST_F(InventoryTest, FileDetailsAndColumnClicks)
{
    m_tree.File("top/big", 5368709120ULL);
    m_tree.File("top/empty", 0);
    const std::string top = m_tree.Path("top");
    Start(top);
    const std::vector<wxString> before = Names();
    const wxString summary = Summary();

    Open(wxT("big"));
    Open(wxT("empty"));
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(g_messages[0].caption, wxT("File Details"));
    EXPECT_EQ(g_messages[0].style, wxOK | wxICON_INFORMATION);
    EXPECT_EQ(WithoutOnDisk(g_messages[0].text),
              wxT("File: ") + wxString::FromUTF8(Join(top, "big")) +
                  wxT("\r\nSize: 5368709120 bytes"));
    EXPECT_EQ(g_messages[1].text, wxT("File: ") + wxString::FromUTF8(Join(top, "empty")) +
                                      wxT("\r\nSize: 0 bytes"));

    wxListEvent click(wxEVT_LIST_COL_CLICK, ID_LISTCTRL);
    click.m_col = 0;
    click.SetEventObject(List());
    List()->GetEventHandler()->ProcessEvent(click);

    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Summary(), summary);
    EXPECT_EQ(Picker(), wxString::FromUTF8(top));
}

#ifndef _WIN32 // names of any bytes, newlines among them: POSIX only

TEST_F(InventoryTest, NamesThatAreNotUtf8)
{
    m_tree.File("top/bad\xFF" "dir/inner", 40);
    m_tree.File("top/file\xC3", 4294967295ULL);
    Start(m_tree.Path("top"));

    std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, wxT("bad\\xFFdir"));
    EXPECT_EQ(ItemAt(rows[0].data).size, 40u);
    EXPECT_EQ(rows[1].name, wxT("file\\xC3"));
    EXPECT_EQ(rows[1].size, wxT("4.00 GB"));
    EXPECT_EQ(ItemAt(rows[1].data).size, 4294967295ULL);

    Activate(0);
    rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].name, wxT("inner"));
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_tree.Path("top")) +
                             wxT("/bad\\xFFdir: 1 items,   40 B total"));

    // The picker holds the folder's own bytes: Start finds it again.
    PressStart();
    EXPECT_EQ(Names(), std::vector<wxString>{wxT("inner")});
    EXPECT_TRUE(g_messages.empty());
}

// Names that would show as something else than they are, and one so long
// that it would push the Size column out of view.
TEST_F(InventoryTest, MisleadingAndLongNamesShowAsTheyAre)
{
    const std::string longName = "start-" + std::string(240, 'm') + "-end.txt";
    ASSERT_EQ(longName.size(), 254u);
    struct Case { std::string disk; wxString shown; };
    const Case cases[] = {
        {"\xE2\x80\xAE" "evil.txt", wxT("\\u{202E}evil.txt")},
        {"invoice\xE2\x80\xAE" "fdp.exe", wxT("invoice\\u{202E}fdp.exe")},
        {"line1\nline2.txt", wxT("line1\\nline2.txt")},
        {"tab\there", wxT("tab\\there")},
        {"\xE2\x81\xA7" "isolated", wxT("\\u{2067}isolated")},
        {"\xD9\x85\xD9\x84\xD9\x81.txt", wxString::FromUTF8("\xD9\x85\xD9\x84\xD9\x81.txt")},
        {longName, wxString::FromUTF8(longName)},
        {"bad\xFF", wxT("bad\\xFF")},
    };
    for (const Case& c : cases)
        m_tree.File("top/" + c.disk, 3);
    m_tree.File("top/sub\n\xE2\x80\xAE" "folder/inner", 5);
    const std::string top = m_tree.Path("top");
    Start(top);

    const wxString shownTop = wxString::FromUTF8(top);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.shown);
        const long row = List()->FindRow(c.shown);
        ASSERT_NE(row, -1);
        g_messages.clear();
        Activate(row);
        ASSERT_EQ(g_messages.size(), 1u);
        // A long path is wrapped to keep the box within the screen, and
        // nothing of it is lost.
        wxString text = WithoutOnDisk(g_messages[0].text);
        text.Replace(wxT("\r\n"), wxT("\r"));
        text.Replace(wxT("\n"), wxT(""));
        EXPECT_EQ(text, wxT("File: ") + shownTop + wxT("/") + c.shown + wxT("\rSize: 3 bytes"));
    }
    EXPECT_EQ(Summary(), shownTop + wxT(": 9 items,   29 B total"));

    // The long name is shortened in the middle, and only in the list; the
    // Size column stays inside the list.
    const long longRow = List()->FindRow(wxString::FromUTF8(longName));
    const wxString shortened = List()->GetItemText(longRow, 0);
    EXPECT_LT(shortened.length(), longName.size());
    EXPECT_TRUE(shortened.StartsWith(wxT("start-m")) && shortened.EndsWith(wxT("m-end.txt")))
        << shortened;
    EXPECT_NE(shortened.Find(wxT("...")), wxNOT_FOUND);
    EXPECT_LE(List()->GetColumnWidth(0) + List()->GetColumnWidth(1),
              List()->GetClientSize().x);
    EXPECT_EQ(List()->GetItemText(List()->FindRow(wxT("tab\\there")), 0),
              wxT("tab\\there"));

    // Drilling into the folder reaches the disk with its real name.
    const wxString sub = wxT("sub\\n\\u{202E}folder");
    g_messages.clear();
    Open(sub);
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Names(), (std::vector<wxString>{wxT(".."), wxT("inner")}));
    EXPECT_EQ(Summary(), shownTop + wxT("/") + sub + wxT(": 1 items,    5 B total"));
    PressStart(); // from the picker, which holds the real path
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(Names(), std::vector<wxString>{wxT("inner")});
}

#endif // _WIN32

// The picker's field typed into a character at a time, as a person does:
// every partial path is taken as it comes, the working directory stays, and
// Start scans what the field holds, existing or not.
TEST_F(InventoryTest, TypedPathIsWhatStartScans)
{
    m_tree.File("typed/inner", 7);
    const fs::path before = fs::current_path();
    wxTextCtrl* field = m_window->DirPicker()->GetTextCtrl();
    ASSERT_TRUE(field);

    const auto type = [field](const wxString& text) {
        field->Clear();
        for (const wxUniChar c : text)
            field->AppendText(wxString(c)); // one change event a character
    };
    const wxString typed = wxString::FromUTF8(m_tree.Path("typed"));
    type(typed);
    EXPECT_EQ(Picker(), typed);
    EXPECT_EQ(fs::current_path(), before);
    PressStart();
    EXPECT_EQ(Names(), std::vector<wxString>{wxT("inner")});
    EXPECT_TRUE(g_messages.empty());

    const wxString missing = typed + Sep() + wxT("not there");
    type(missing);
    PressStart();
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text.BeforeFirst('\n'), wxT("Unable to opet directory ") + missing);
    EXPECT_EQ(g_messages[0].caption, wxT("Message"));
}

TEST_F(InventoryTest, LinkToAFolderDrillsIntoItsTarget)
{
    m_tree.File("top/real/inside", 50);
    if (!m_tree.FolderLink("top/link", "real"))
        GTEST_SKIP() << "symbolic links cannot be made here";
    Start(m_tree.Path("top"));

    // The link's row and the level count the link's own length, not its
    // target's: on POSIX systems the path it holds ("real", 4 bytes), on
    // Windows what its listing gives it (0).
#ifdef _WIN32
    const std::uint64_t own = 0;
#else
    const std::uint64_t own = 4;
#endif
    const long link = List()->FindRow(wxT("link"));
    ASSERT_NE(link, -1);
    const std::vector<Row> before = Rows();
    const wxString summary = Summary();
    EXPECT_EQ(before[link].image, 0);
    EXPECT_EQ(before[link].size, wxT("0.00 MB"));
    EXPECT_EQ(ItemAt(before[link].data).size, own);
    EXPECT_EQ(ItemAt(0).size, 50u + own);

    // The visit shows the target; going back shows the level as before.
    Activate(link);
    EXPECT_EQ(Names(), (std::vector<wxString>{wxT(".."), wxT("inside")}));
    EXPECT_TRUE(Summary().EndsWith(wxT(": 1 items,   50 B total")));
    Activate(0);
    const std::vector<Row> after = Rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
    {
        EXPECT_EQ(after[i].name, before[i].name);
        EXPECT_EQ(after[i].size, before[i].size);
        EXPECT_EQ(after[i].colour, before[i].colour);
    }
    EXPECT_EQ(Summary(), summary);
    EXPECT_EQ(ItemAt(before[link].data).size, own);
}

#ifndef _WIN32
// On a kernel pseudo file system every figure is 0, in the rows and in the
// walk alike, so a visit changes nothing of the level above.
TEST_F(InventoryTest, VisitToAPseudoFileSystemChangesNoFigure)
{
    Start("/proc");
    ASSERT_GT(List()->RowCount(), 10);
    EXPECT_EQ(ItemAt(0).size, 0u); // kcore alone reports some 128 TiB
    const std::vector<Row> before = Rows();
    const wxString summary = Summary();
    Open(wxT("sys"));
    EXPECT_TRUE(Summary().EndsWith(wxT("    0 B total"))) << Summary();
    Activate(0);
    const std::vector<Row> after = Rows();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_TRUE(after[i].name != wxT("sys") || after[i].size == before[i].size)
            << after[i].size << " was " << before[i].size;
    EXPECT_EQ(Summary(), summary);
}
#endif

// A folder of the machine's own (tests/real_system_test.sh names it and
// its reference total): Start, hidden files included, finds that total,
// and the summary line says it.
TEST_F(InventoryTest, RealSystemFolderAgreesWithTheReference)
{
    const char* folder = std::getenv("VORLUND_REAL_FOLDER");
    const char* bytes = std::getenv("VORLUND_REAL_BYTES");
    if (!folder || !bytes)
        GTEST_SKIP() << "run by tests/real_system_test.sh";
    m_window->HiddenCheckBox()->SetValue(true);
    Start(folder);
    ASSERT_TRUE(ItemAt(0).scanned());
    EXPECT_EQ(ItemAt(0).size, std::stoull(bytes));
    EXPECT_TRUE(Summary().Contains(wxString::FromAscii(
        vorlund::SummaryTail(ItemAt(0).children.size(), std::stoull(bytes)).c_str())));
    std::printf("summary: %s\n", static_cast<const char*>(Summary().utf8_str()));
}

// Going back, by ".." or by key, shows the level above with the folder
// left as its current row; at the starting folder there is nowhere to go.
TEST_F(InventoryTest, GoBackMakesTheFolderLeftCurrent)
{
    for (const char* name : {"one", "two", "three"})
        m_tree.File(std::string("top/") + name + "/f", 1);
    Start(m_tree.Path("top"));
    EXPECT_FALSE(m_window->GoBack());
    const std::vector<wxString> top = Names();
    // Going back never hides the list: a hidden list is a blank frame.
    int hidden = 0;
    List()->Bind(wxEVT_SHOW, [&](wxShowEvent& event) {
        hidden += !event.IsShown();
        event.Skip();
    });
    for (const wxString& name : top)
    {
        SCOPED_TRACE(name);
        Open(name);
        EXPECT_EQ(Picker(), wxString::FromUTF8(m_tree.Path("top/" + name.ToStdString())));
        EXPECT_TRUE(m_window->GoBack());
        EXPECT_EQ(hidden, 0);
        EXPECT_TRUE(List()->IsShown());
        EXPECT_EQ(Names(), top);
        EXPECT_EQ(CurrentRow(), List()->FindRow(name));
        EXPECT_EQ(List()->GetSelectedItemCount(), 1);
        EXPECT_EQ(Picker(), wxString::FromUTF8(m_tree.Path("top")));
    }
}

// A path of some 6,000 characters (3,600 under Wine): File Details keeps
// its size and its button in view, the path shortened in the middle where the screen is too
// short for all of it; what is kept of it is its start and its end.
TEST_F(InventoryTest, FileDetailsOfAVeryLongPathStaysWithinTheScreen)
{
#ifdef _WIN32
    // Wine keeps a tree in a Linux folder, whose paths stop at 4,096 bytes.
    const int levels = 18;
#else
    const int levels = 30;
#endif
    std::string deep = "top";
    for (int i = 0; i < levels; ++i)
        deep += "/" + std::string(200, static_cast<char>('a' + i % 26));
    m_tree.File(deep + "/end.txt", 5);
    m_window->DirPicker()->GetTextCtrl()->ChangeValue(wxString::FromUTF8(m_tree.Path(deep)));
    PressStart();
    ASSERT_EQ(Names(), std::vector<wxString>{wxT("end.txt")});
    g_messages.clear();
    Open(wxT("end.txt"));
    ASSERT_EQ(g_messages.size(), 1u);
    const wxString text = WithoutOnDisk(g_messages[0].text);

    wxClientDC dc(m_window);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    dc.SetFont(font);
    const wxArrayString lines = wxSplit(g_messages[0].text, '\n', '\0');
    const int height = static_cast<int>(lines.size()) * dc.GetTextExtent(wxT("Ag")).y;
    // The box's title, icon, button and margins take less than 150 pixels.
    EXPECT_LE(height + 150, wxDisplay(m_window).GetClientArea().height) << lines.size() << " lines";
    EXPECT_TRUE(text.EndsWith(wxT("\r\nSize: 5 bytes"))) << text.Right(40);
    wxString path = text.BeforeFirst('\r');
    path.Replace(wxT("\n"), wxT(""));
    EXPECT_TRUE(path.StartsWith(wxT("File: ") + wxString::FromUTF8(m_tree.Path("top"))));
    EXPECT_TRUE(path.EndsWith(Sep() + wxT("end.txt"))) << path.Right(40);
}

#ifndef _WIN32
// What a file takes on the disk is said where it differs from its length:
// a sparse file takes nothing, a file of written data what its length
// does.
TEST_F(InventoryTest, FileDetailsSaysWhatASparseFileTakesOnTheDisk)
{
    m_tree.File("top/sparse", 10 << 20);
    {
        std::ofstream written(m_tree.Path("top/written"), std::ios::binary);
        written << std::string(10000, 'x');
    }
    Start(m_tree.Path("top"));
    Open(wxT("sparse"));
    Open(wxT("written"));
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_TRUE(g_messages[0].text.EndsWith(wxT("\r\nSize: 10485760 bytes\r\nOn disk: 0 bytes")))
        << g_messages[0].text;
    EXPECT_TRUE(g_messages[1].text.EndsWith(wxT("\r\nSize: 10000 bytes"))) << g_messages[1].text;
}
#endif

// A name of 255 characters: the File Details box is wrapped to half the
// display's width, and the summary line of a folder with a long path keeps
// its count and total in view, the path shortened in the middle; its
// tooltip holds the whole line.
TEST_F(InventoryTest, LongNamesStayWithinTheScreen)
{
    const std::string name(255, 'n');
    std::string deep = "top";
    for (int i = 0; i < 6; ++i)
        deep += "/" + std::string(200, static_cast<char>('a' + i));
    m_tree.File(deep + "/" + name, 5);
    // Typed into the field, which takes a path of any length.
    m_window->DirPicker()->GetTextCtrl()->ChangeValue(wxString::FromUTF8(m_tree.Path(deep)));
    PressStart();
    ASSERT_EQ(Names(), std::vector<wxString>{wxString::FromUTF8(name)});

    g_messages.clear();
    Open(wxString::FromUTF8(name));
    ASSERT_EQ(g_messages.size(), 1u);
    wxClientDC dc(m_window);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    font.SetFractionalPointSize(font.GetFractionalPointSize() * 1.2);
    dc.SetFont(font);
    const int half = wxDisplay(m_window).GetClientArea().width / 2;
    for (wxString line : wxSplit(g_messages[0].text, '\n', '\0'))
    {
        line.Replace(wxT("\r"), wxT(""));
        EXPECT_LE(dc.GetTextExtent(line).x, half) << line;
    }

    const wxString whole = wxString::FromUTF8(m_tree.Path(deep)) + wxT(": 1 items,    5 B total");
    const wxString shown = m_window->SummaryText()->GetLabelText();
    EXPECT_TRUE(shown.EndsWith(wxT(": 1 items,    5 B total"))) << shown;
    EXPECT_TRUE(shown.StartsWith(whole.Left(10)) && shown.Contains(wxT("...")) &&
                shown.length() < whole.length())
        << shown;
    wxClientDC line(m_window->SummaryText());
    line.SetFont(m_window->SummaryText()->GetFont());
    EXPECT_LE(line.GetTextExtent(shown).x, m_window->SummaryText()->GetClientSize().x);
    EXPECT_EQ(m_window->SummaryText()->GetToolTipText(), whole);
}

// Folders that could not be read in full keep their size and colour and
// are marked: "\u2265" before what could be read, "no access" for one that
// could not be opened; the folder shown says so in its summary; the marks
// come back from memory. Rows of whole totals stay as they are.
TEST_F(InventoryTest, UnreadableFoldersAreMarked)
{
    m_tree.File("top/open/f", 1048576);
    m_tree.File("top/part/readable", 2048);
    m_tree.File("top/part/closed/secret", 100 << 20);
    m_tree.File("top/secret/x", 5);
    m_tree.File("top/file", 10);
#ifdef _WIN32
    const std::vector<std::string> refused = {m_tree.Path("top/part/closed"),
                                              m_tree.Path("top/secret")};
    vorlund::testhooks::failFolderRead = [refused](const std::string& folder) {
        return std::find(refused.begin(), refused.end(), folder) != refused.end()
                   ? ERROR_ACCESS_DENIED
                   : 0ul;
    };
#else
    if (!PermissionsApply())
        GTEST_SKIP() << "permissions do not apply to this process";
    for (const char* closed : {"top/part/closed", "top/secret"})
        chmod(m_tree.Path(closed).c_str(), 0);
#endif
    const wxString top = wxString::FromUTF8(m_tree.Path("top"));
    const wxColour folderUnder1GB(65, 131, 106);
    const auto sizeOf = [this](const wxString& name) {
        const long row = List()->FindRow(name);
        return row == -1 ? wxString(wxT("(no row)")) : List()->RowSize(row);
    };
    const auto expectTop = [&] {
        EXPECT_EQ(sizeOf(wxT("open")), wxT("1.00 MB"));
        EXPECT_EQ(sizeOf(wxT("part")), wxT("\u2265 0.00 MB"));
        EXPECT_EQ(sizeOf(wxT("secret")), wxT("no access"));
        EXPECT_EQ(sizeOf(wxT("file")), wxT("  10 B"));
        EXPECT_EQ(List()->RowColour(List()->FindRow(wxT("part"))), folderUnder1GB);
        EXPECT_EQ(List()->RowColour(List()->FindRow(wxT("secret"))), folderUnder1GB);
        // The level's total is marked as its rows are.
        EXPECT_EQ(Summary(),
                  top + wxT(": 4 items, \u2265 1.00 MB total (some folders could not be read)"));
        // Where the user looks, the marks are explained, and why.
        const wxString tip = m_window->SummaryText()->GetToolTipText();
        EXPECT_TRUE(tip.Contains(wxT("no access")));
        EXPECT_TRUE(tip.EndsWith(wxT("\nWhy: Permission denied"))) << tip;
    };

    Start(m_tree.Path("top"));
    expectTop();
    EXPECT_TRUE(ItemAt(0).size == 1048576u + 2048u + 10u);

    Open(wxT("part"));
    EXPECT_EQ(sizeOf(wxT("readable")), wxT("2.00 KB"));
    EXPECT_EQ(sizeOf(wxT("closed")), wxT("no access"));
    EXPECT_EQ(Summary(), top + Sep() +
                             wxT("part: 2 items, \u2265 2 KB total (some folders could not be read)"));
    EXPECT_TRUE(m_window->SummaryText()->GetToolTipText().EndsWith(wxT("\nWhy: Permission denied")));
    Open(wxT(".."));
    expectTop();

    // A folder read in full says nothing more; its tooltip is the line.
    Open(wxT("open"));
    EXPECT_EQ(Summary(), top + Sep() + wxT("open: 1 items, 1024 KB total"));
    EXPECT_EQ(m_window->SummaryText()->GetToolTipText(), Summary());
#ifdef _WIN32
    vorlund::testhooks::failFolderRead = nullptr;
#endif
}

#ifndef _WIN32
// In a folder that may be read but not searched, nothing can be sized: a
// file reads "no access" (never "0 B"), and its details say why; a
// subfolder reads "no access"; the level and its row in the parent are
// marked as not whole.
TEST_F(InventoryTest, UnreadableEntriesAreNeverAnExactZero)
{
    if (!PermissionsApply())
        GTEST_SKIP() << "permissions do not apply to this process";
    m_tree.File("top/noexec/big", 2000000);
    m_tree.File("top/noexec/sub/x", 3);
    m_tree.File("top/other", 10);
    chmod(m_tree.Path("top/noexec").c_str(), 0444);
    const wxString noexec = wxString::FromUTF8(m_tree.Path("top/noexec"));

    Start(m_tree.Path("top"));
    EXPECT_EQ(List()->RowSize(List()->FindRow(wxT("noexec"))), wxT("\u2265 0.00 MB"));
    EXPECT_TRUE(Summary().EndsWith(wxT(" (some folders could not be read)")));

    Open(wxT("noexec"));
    EXPECT_EQ(List()->RowSize(List()->FindRow(wxT("big"))), wxT("no access"));
    EXPECT_EQ(List()->RowSize(List()->FindRow(wxT("sub"))), wxT("no access"));
    EXPECT_EQ(Summary(), noexec + wxT(": 2 items, \u2265 0 B total (some folders could not be read)"));
    g_messages.clear();
    Open(wxT("big"));
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0].text, wxT("File: ") + noexec + wxT("/big\r\n") +
                                      wxT("Size: could not be read (Permission denied)"));
    Activate(0);
    EXPECT_EQ(List()->RowSize(List()->FindRow(wxT("noexec"))), wxT("\u2265 0.00 MB"));
    chmod(m_tree.Path("top/noexec").c_str(), 0755);
}
#endif
