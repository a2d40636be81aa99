// The inventory: Start, the scan, the list, navigation and file details,
// driven through the window's real events on temporary trees.
#include "windowfixture.h"

#include "mainwindow/listctrl/inventorylistctrl.h"
#include "support/temptree.h"
#ifndef _WIN32
#include "support/faultmount.h"
#endif
#ifdef _WIN32
#include "core/walk/winpath.h"

#include <windows.h>
#endif

#include <wx/checkbox.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/image.h>
#include <wx/imaglist.h>
#include <wx/filepicker.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/walk/folderscan.h"
#include "core/walk/foldertotal_internal.h"
#include "core/text/pathtext.h"
#include "core/text/sizeclass.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <wx/app.h>
#include <wx/button.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <functional>
#include <memory>
#include <set>
#include <thread>

namespace
{

namespace fs = std::filesystem;

// The platform's separator, between a folder's path and a name.
std::string Join(const std::string& folder, const std::string& name)
{
    return folder + vorlund::kPathSeparator + name;
}

wxString Sep()
{
    return wxString(vorlund::kPathSeparator);
}

struct Message
{
    wxString text, caption;
    long style;
};

std::vector<Message> g_messages;

int RecordMessage(const wxString& text, const wxString& caption, long style)
{
    g_messages.push_back({text, caption, style});
    return wxOK;
}

// A File Details text without its "On disk" line: the test trees' files
// are sparse, and the line is tested on its own.
wxString WithoutOnDisk(const wxString& text)
{
    const int at = text.Find(wxT("\r\nOn disk: "));
    if (at == wxNOT_FOUND)
        return text;
    const int end = text.find(wxT("\r\n"), at + 2);
    return text.substr(0, at) + (end == wxNOT_FOUND ? wxString() : text.substr(end));
}

struct Row
{
    wxString name, size;
    wxColour colour;
    int image;
    long data;
};

class InventoryTest : public WindowFixture
{
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        g_messages.clear();
        m_saved = MainWindow::s_messageBox;
        MainWindow::s_messageBox = RecordMessage;
    }

    void TearDown() override
    {
        MainWindow::s_messageBox = m_saved;
        WindowFixture::TearDown();
    }

    void Start(const std::string& path)
    {
        m_window->DirPicker()->SetPath(wxString::FromUTF8(path));
        PressStart();
    }

    void PressStart()
    {
        wxWindow* button = m_window->FindWindow(ID_BUTTON);
        wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    void Activate(long row)
    {
        wxListEvent event(wxEVT_LIST_ITEM_ACTIVATED, ID_LISTCTRL);
        event.m_itemIndex = row;
        event.SetEventObject(List());
        List()->GetEventHandler()->ProcessEvent(event);
    }

    // Activates the row whose name is `name`.
    void Open(const wxString& name)
    {
        const long row = List()->FindRow(name);
        ASSERT_NE(row, -1) << name;
        Activate(row);
    }

    InventoryListCtrl* List() const { return m_window->ListCtrl(); }
    // Column 0 fitted to its widest row as laid out: the text, the icon, the
    // gap after it and the column's margin.
    int ExactNameWidth() const
    {
        wxClientDC dc(List());
        dc.SetFont(List()->GetFont());
        int widest = 0;
        for (long row = 0; row < List()->RowCount(); ++row)
            widest = std::max(widest, dc.GetTextExtent(List()->RowName(row)).x);
        int iconWidth = 0, iconHeight = 0;
        List()->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(0, iconWidth, iconHeight);
        return widest + iconWidth + 5 + 10;
    }
    // The summary line as written: where the window is too narrow for it,
    // its path is shortened on screen and the whole line is its tooltip.
    wxString Summary() const
    {
        const wxString shown = m_window->SummaryText()->GetLabelText();
        const wxString tip = m_window->SummaryText()->GetToolTipText();
        return shown.Contains(wxT("...")) && !tip.empty() ? tip.BeforeFirst('\n') : shown;
    }
    wxString Picker() const { return m_window->DirPicker()->GetPath(); }

    std::vector<Row> Rows() const
    {
        std::vector<Row> rows;
        EXPECT_EQ(List()->GetItemCount(), List()->RowCount());
        for (long i = 0; i < List()->RowCount(); ++i)
        {
            // What the control draws is what the row holds (or the name
            // shortened to fit).
            EXPECT_EQ(List()->GetItemText(i, 0), List()->ShownName(i));
            EXPECT_EQ(List()->GetItemText(i, 1), List()->RowSize(i));
            rows.push_back({List()->RowName(i), List()->RowSize(i),
                            List()->RowColour(i), List()->RowImage(i),
                            List()->RowData(i)});
        }
        return rows;
    }

    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (const Row& row : Rows())
            names.push_back(row.name);
        return names;
    }

    const Item& ItemAt(long id) { return *m_window->Items().Find(id); }

    // Makes the entries hidden: their dot does it on POSIX systems, the
    // hidden attribute on Windows.
    void Hide(std::initializer_list<const char*> entries) const
    {
#ifdef _WIN32
        for (const char* hidden : entries)
            m_tree.Attributes(hidden, FILE_ATTRIBUTE_HIDDEN | GetFileAttributesW(
                vorlund::winpath::ExtendedPath(m_tree.Path(hidden)).c_str()));
#else
        (void)entries;
#endif
    }

    // Enter with the focus on the list, as the toolkit hands a key to the
    // window first.
    void PressEnter()
    {
        List()->TakeFocus();
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_RETURN;
        key.SetEventObject(wxWindow::FindFocus());
        m_window->GetEventHandler()->ProcessEvent(key);
    }

    // The row arrows and Enter act on.
    long CurrentRow() const
    {
        return List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
    }

    // Folder names, then file names, each in the file system's order.
    static std::vector<wxString> ExpectedOrder(const std::string& path)
    {
        std::vector<wxString> folders, files;
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::u8path(path)))
        {
            const std::string name = entry.path().filename().u8string();
            if (name[0] == '.')
                continue;
            (entry.is_directory() ? folders : files).push_back(wxString::FromUTF8(name));
        }
        folders.insert(folders.end(), files.begin(), files.end());
        return folders;
    }

    TempTree m_tree;
    MainWindow::MessageBoxFunction m_saved = nullptr;
};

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
    EXPECT_EQ(List()->GetColumnCount(), 2);
    EXPECT_EQ(List()->GetItemCount(), 0);
    EXPECT_EQ(Summary(), summary);
    EXPECT_FALSE(ItemAt(0).scanned());

    // A subfolder that vanished after its parent's scan.
    Start(top);
    const long sub = List()->FindRow(wxT("sub"));
    const ItemId subId = List()->RowData(sub);
    fs::remove_all(fs::u8path(m_tree.Path("top/sub")));
    Activate(sub);
    ASSERT_EQ(g_messages.size(), 2u);
    EXPECT_EQ(Names(), std::vector<wxString>{wxT("..")});
    EXPECT_EQ(Summary(), wxString::FromUTF8(top) + wxT(": 2 items,   11 B total"));
    EXPECT_FALSE(ItemAt(subId).scanned());
    EXPECT_EQ(ItemAt(subId).size, 10u); // the figure found before is kept
    EXPECT_EQ(Picker(), wxString::FromUTF8(Join(top, "sub")));

    Activate(0);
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

// A scan held up by the walk: the window's events go on, progress shows,
// and Stop, Escape, Quit and closing act at once, whatever the walk does.
class LiveScanTest : public InventoryTest
{
protected:
    using Clock = std::chrono::steady_clock;

    void SetUp() override
    {
        InventoryTest::SetUp();
        for (int i = 0; i < 12; ++i)
            m_tree.File("top/d" + std::to_string(i) + "/f", 1000);
        m_tree.File("top/file", 5);
        m_top = m_tree.Path("top");
    }

    void TearDown() override
    {
        NormalWalk();
        InventoryTest::TearDown();
    }

    // Lets the walks left behind by a stop end, then takes the seam away:
    // it may not change while a walk runs.
    void NormalWalk()
    {
        m_release->store(true);
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (vorlund::FolderScan::RunningThreads() > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(vorlund::FolderScan::RunningThreads(), 0);
        vorlund::testhooks::afterFolderRead = nullptr;
    }

    // Every folder read by a walk takes `each` longer; with `stuck`, the
    // first one waits until the test ends, as in a system call that does
    // not return.
    void SlowWalk(std::chrono::milliseconds each, bool stuck = false)
    {
        auto release = m_release;
        vorlund::testhooks::afterFolderRead = [each, stuck, release](int) {
            std::this_thread::sleep_for(each);
            // Bounded, so that a test that never stops the scan fails
            // instead of hanging.
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (stuck && !release->load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    // Calls `tick` every 20 ms of the window's own loop, with the number
    // of the tick, from 1 on.
    class Ticker : public wxTimer
    {
    public:
        explicit Ticker(std::function<void(int)> tick) : m_tick(std::move(tick))
        {
            Start(20);
        }
        void Notify() override { m_tick(++m_count); }

    private:
        std::function<void(int)> m_tick;
        int m_count = 0;
    };

    void PressEscape()
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(key);
    }

    wxString StartLabel() const { return m_window->FindWindow(ID_BUTTON)->GetLabel(); }

    std::string m_top;
    std::shared_ptr<std::atomic<bool>> m_release = std::make_shared<std::atomic<bool>>(false);
};

#ifndef _WIN32
// The generic list draws its header in a window of its own, which must
// show the columns' widths as the rows are drawn: after Start by Enter, a
// drill-down and "..", the header on the screen is what a fresh paint of
// it draws. The scan is slowed, so that the header is painted early and
// the Name column widens later, when a subfolder's long name comes in.
TEST_F(LiveScanTest, HeaderShowsTheWidthsTheRowsAreDrawnWith)
{
    const std::string wide(90, 'w');
    m_tree.Folder("top/" + wide + "/c/c/c/c");
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    m_window->Show();
    for (int i = 0; i < 200 && !m_window->IsShownOnScreen(); ++i)
        wxTheApp->Yield(true);
    wxWindow* header = nullptr;
    for (wxWindow* child : List()->GetChildren())
        if (!child->AcceptsFocus())
            header = child;
    ASSERT_NE(header, nullptr);
    const auto headerOnScreen = [&] {
        for (int i = 0; i < 10; ++i)
        {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        }
        const std::string file = m_tree.Path("header.png");
        const wxRect rect = header->GetScreenRect();
        const std::string command = "import -window root -crop " + std::to_string(rect.width) +
                                    "x" + std::to_string(rect.height) + "+" +
                                    std::to_string(rect.x) + "+" + std::to_string(rect.y) +
                                    " '" + file + "'";
        wxImage shot;
        EXPECT_EQ(std::system(command.c_str()), 0);
        EXPECT_TRUE(shot.LoadFile(wxString::FromUTF8(file), wxBITMAP_TYPE_PNG));
        return shot;
    };
    const auto expectFresh = [&](const char* after) {
        const wxImage shown = headerOnScreen();
        header->Refresh();
        const wxImage fresh = headerOnScreen();
        ASSERT_TRUE(shown.IsOk() && fresh.IsOk()) << after;
        ASSERT_EQ(shown.GetSize(), fresh.GetSize()) << after;
        EXPECT_EQ(0, std::memcmp(shown.GetData(), fresh.GetData(),
                                 3 * shown.GetWidth() * shown.GetHeight()))
            << "the header kept old widths after " << after;
    };

    SlowWalk(std::chrono::milliseconds(60));
    wxTextCtrl* field = m_window->DirPicker()->GetTextCtrl();
    ASSERT_NE(field, nullptr);
    field->ChangeValue(wxString::FromUTF8(m_top));
    field->SetFocus();
    wxKeyEvent enter(wxEVT_CHAR_HOOK);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(field);
    m_window->GetEventHandler()->ProcessEvent(enter);
    ASSERT_EQ(List()->RowCount(), 14);
    ASSERT_GT(List()->GetColumnWidth(0), List()->GetTextExtent(wxT("d11")).x + 200);
    expectFresh("Start by Enter");
    Open(wxString::FromUTF8(wide));
    expectFresh("a drill-down");
    Open(wxT(".."));
    expectFresh("\"..\"");
}
#endif

TEST_F(LiveScanTest, WindowLivesAndShowsProgressUntilEscapeStopsStart)
{
    // The subfolders are walked at once: each gets a chain of twenty
    // folders, read one after the other, so that the scan is still under
    // way (for two seconds) when Escape comes.
    for (int i = 0; i < 12; ++i)
        m_tree.Folder("top/d" + std::to_string(i) + "/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c/c");
    SlowWalk(std::chrono::milliseconds(100));
    std::set<wxString> progress;
    wxString label;
    int ticksScanning = 0, counting = 0;
    long rowsAtEscape = -1;
    bool rowsAfterEscape = false;
    const auto started = Clock::now();
    Ticker ticker([&](int) {
        if (!m_window->Scanning())
            return;
        ++ticksScanning;
        if (rowsAtEscape >= 0)
        {
            rowsAfterEscape = rowsAfterEscape || List()->RowCount() != rowsAtEscape;
            return;
        }
        label = StartLabel();
        const wxString summary = Summary();
        if (progress.insert(summary).second && summary.StartsWith(wxT("Counting d")) &&
            summary.Contains(wxT(" of 12 folders done, ")))
            ++counting;
        // Several progress lines seen, or long enough: not every folder
        // is done.
        if (counting >= 2 || ticksScanning == 40)
        {
            rowsAtEscape = List()->RowCount();
            PressEscape();
        }
    });
    Start(m_top);
    ticker.Stop();

    // The window's loop ran all along the scan; the scan ended by the
    // Escape, and no row came after it. (How long the loop waits is the
    // benchmark's to measure.)
    EXPECT_GE(rowsAtEscape, 0);
    EXPECT_FALSE(rowsAfterEscape);
    EXPECT_GE(ticksScanning, 3);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(30)); // a hang's guard
    EXPECT_EQ(label, wxT("Stop"));
    // Progress names a subfolder and how far the scan is.
    EXPECT_GE(counting, 2);

    // Stopped: nothing kept, and the summary says so.
    EXPECT_FALSE(m_window->Scanning());
    EXPECT_TRUE(m_window->ScanStopped());
    EXPECT_EQ(StartLabel(), wxT("Start"));
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(m_window->Items().empty());
    EXPECT_EQ(m_window->NextId(), 0);
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_top) + wxT(": scan stopped"));

    // Outside a scan Escape does nothing; a new Start works at once.
    PressEscape();
    NormalWalk();
    PressStart();
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(List()->RowCount(), 13);
    EXPECT_EQ(ItemAt(0).size, 12005u);
    EXPECT_EQ(Summary(), wxString::FromUTF8(m_top) + wxT(": 13 items, 12 KB total"));
}

// Stop answers while a walk waits in a call that does not return, and
// input other than Stop's does nothing during the scan.
TEST_F(LiveScanTest, StopAnswersWhileTheWalkIsStuckAndOtherInputIsDropped)
{
    SlowWalk(std::chrono::milliseconds(0), true);
    Ticker ticker([&](int tick) {
        if (tick != 10)
            return;
        // Clicks elsewhere are not acted on.
        wxCommandEvent check(wxEVT_CHECKBOX, ID_CHECKBOX);
        check.SetEventObject(m_window->HiddenCheckBox());
        check.SetInt(1);
        m_window->HiddenCheckBox()->GetEventHandler()->ProcessEvent(check);
        wxMouseEvent click(wxEVT_LEFT_DOWN);
        click.SetEventObject(m_window->HiddenCheckBox());
        EXPECT_TRUE(m_window->HiddenCheckBox()->GetEventHandler()->ProcessEvent(click));
        PressStart(); // the button reads Stop
    });
    const auto started = Clock::now();
    Start(m_top);
    // The walk stays inside its call for 20 s: the scan ended without it.
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
    EXPECT_FALSE(m_release->load());
    EXPECT_TRUE(m_window->ScanStopped());
    EXPECT_FALSE(m_window->HiddenCheckBox()->GetValue());
    EXPECT_TRUE(g_messages.empty());
    EXPECT_EQ(List()->RowCount(), 0);
}

// A change of display scale is not the user's input: it comes while a scan
// runs, and makes every width measured wrong, those of the names measured
// while the folder was read included. Here it comes once the names of a
// folder of many files were all measured, while its subfolders are still
// counted: the column fits the widest name all the same, on the level and
// after "..".
TEST_F(LiveScanTest, DisplayScaleChangeDuringAStartKeepsTheColumnFitted)
{
#ifdef _WIN32
    const int kNames = 20000; // Wine makes files slowly
#else
    const int kNames = 200000;
#endif
    const std::string wide = std::string(14, 'W') + ".dat";
    m_tree.File("big/" + wide, 1);
    for (int i = 0; i < kNames; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "big/f-%06d.dat", i);
        m_tree.File(name, 0);
    }
    for (const char* sub : {"big/s0/x", "big/s1/x", "big/s2/x"})
        m_tree.File(sub, 1);
    SlowWalk(std::chrono::milliseconds(300));
    bool changed = false;
    Ticker ticker([&](int) {
        if (changed || !m_window->Scanning() || !Summary().StartsWith(wxT("Counting ")))
            return;
        changed = true;
        wxDPIChangedEvent event(wxSize(96, 96), wxSize(192, 192));
        event.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(event);
    });
    Start(m_tree.Path("big"));
    ticker.Stop();
    ASSERT_TRUE(changed) << "the scale changed during the Start";
    ASSERT_EQ(List()->RowCount(), kNames + 4);

    // The widest name laid out, its icon, the gap after it and the margin:
    // the column may take a bound a few pixels wider, never less.
    int icon = 0, height = 0;
    List()->GetImageList(wxIMAGE_LIST_SMALL)->GetSize(0, icon, height);
    wxClientDC dc(List());
    dc.SetFont(List()->GetFont());
    const int fits = dc.GetTextExtent(wxString::FromUTF8(wide)).x + icon + 5 + 10;
    EXPECT_GE(List()->GetColumnWidth(0), fits);
    EXPECT_LE(List()->GetColumnWidth(0), fits + 4);
    const int width = List()->GetColumnWidth(0);
    NormalWalk();
    Open(wxT("s0"));
    Open(wxT(".."));
    EXPECT_EQ(List()->GetColumnWidth(0), width);
}

// A drill-down stopped before its rows are shown (a folder no walk has
// counted yet: the target of a link, which the Start's walk does not enter):
// the parent is shown again from memory, the picker names it, and the
// folder is scanned afresh when next opened.
TEST_F(LiveScanTest, StoppedDrillDownGoesBackToTheParent)
{
    m_tree.File("target/deeper/g", 10);
    m_tree.File("target/f", 5);
    if (!m_tree.FolderLink("top/link", m_tree.Path("target")))
        GTEST_SKIP() << "symbolic links cannot be made here";
    Start(m_top);
    const std::vector<wxString> before = Names();
    const wxString summary = Summary();
    const long nextId = m_window->NextId();
    const long row = List()->FindRow(wxT("link"));
    const ItemId id = List()->RowData(row);
    const std::uint64_t size = ItemAt(id).size;

    SlowWalk(std::chrono::milliseconds(0), true);
    Ticker ticker([&](int tick) {
        if (tick == 5)
            PressEscape();
    });
    Activate(row);
    ticker.Stop();

    EXPECT_TRUE(m_window->ScanStopped());
    EXPECT_EQ(Names(), before);
    EXPECT_EQ(Picker(), wxString::FromUTF8(m_top));
    // The level above as it was, and a word that the visit was stopped.
    EXPECT_EQ(Summary(), summary + wxT(" (visit to link stopped)"));
    EXPECT_FALSE(ItemAt(id).scanned());
    EXPECT_TRUE(ItemAt(id).children.empty());
    EXPECT_EQ(ItemAt(id).size, size);
    EXPECT_EQ(m_window->NextId(), nextId);
    EXPECT_EQ(m_window->Items().size(), static_cast<size_t>(nextId));

    NormalWalk();
    Open(wxT("link"));
    EXPECT_EQ(Names(), (std::vector<wxString>{wxT(".."), wxT("deeper"), wxT("f")}));
    EXPECT_TRUE(ItemAt(id).scanned());
}

// ".." and BackSpace while a subfolder is counted for the first time (a
// link's target, one level down): the count stops and the level above is
// shown once, with the folder left as the current row.
TEST_F(LiveScanTest, GoingBackDuringAFirstCountGoesBackOneLevel)
{
    m_tree.File("target/deeper/g", 10);
    if (!m_tree.FolderLink("top/d0/link", m_tree.Path("target")))
        GTEST_SKIP() << "symbolic links cannot be made here";
    Start(m_top);
    Open(wxT("d0"));
    const ItemId d0 = m_window->ShownFolder();
    ASSERT_NE(d0, 0);
    const std::vector<wxString> rows = Names();
    struct Way
    {
        const char* name;
        std::function<void()> press;
    };
    const Way ways[] = {
        {"the .. row", [this] { Activate(0); }},
        {"BackSpace", [this] {
             List()->TakeFocus();
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_BACK;
             key.SetEventObject(wxWindow::FindFocus());
             m_window->GetEventHandler()->ProcessEvent(key);
         }},
    };
    for (const Way& way : ways)
    {
        SCOPED_TRACE(way.name);
        SlowWalk(std::chrono::milliseconds(0), true);
        Ticker ticker([&](int tick) {
            if (tick == 5 && m_window->Scanning())
                way.press();
        });
        Open(wxT("link"));
        ticker.Stop();
        wxTheApp->Yield(true);
        EXPECT_TRUE(m_window->ScanStopped());
        EXPECT_EQ(m_window->ShownFolder(), d0);
        EXPECT_EQ(Names(), rows);
        EXPECT_EQ(List()->RowName(CurrentRow()), wxT("link"));
        EXPECT_EQ(Picker(), wxString::FromUTF8(m_tree.Path("top/d0")));
        NormalWalk();
        *m_release = false;
    }
}

// The rows of a level as they are while it is counted again, taken at the
// first tick of the window's loop that finds them all shown.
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

    // Opens "music" while a tick of the loop takes the rows as they are
    // shown during the count (`during` then runs, on that tick).
    Snapshot OpenMusic(const std::function<void()>& during = nullptr)
    {
        Snapshot shot;
        Ticker ticker([&](int) {
            if (shot.taken || !m_window->Scanning() || List()->RowCount() < 5)
                return;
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
    SlowWalk(std::chrono::milliseconds(300));
    const Snapshot shot = OpenMusic();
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
    EXPECT_TRUE(shot.summary.StartsWith(wxT("Re-counting "))) << shot.summary;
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
    SlowWalk(std::chrono::milliseconds(0), true);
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
    SlowWalk(std::chrono::milliseconds(0), true);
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
}

// The rows shown during the count may be moved in: the row moved to stays
// current when the count ends.
TEST_F(RecountTest, TheRowMovedToDuringTheCountStaysCurrent)
{
    SlowWalk(std::chrono::milliseconds(200));
    const Snapshot shot = OpenMusic([this] {
        List()->SetItemState(3, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED,
                             wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    });
    ASSERT_TRUE(shot.taken);
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(CurrentRow(), 3);
}

// ".." during the count stops it and goes back at once.
TEST_F(RecountTest, GoingBackDuringTheCountGoesBack)
{
    SlowWalk(std::chrono::milliseconds(0), true);
    const Snapshot shot = OpenMusic([this] { Activate(0); });
    ASSERT_TRUE(shot.taken);
    wxTheApp->Yield(true); // what the ".." asked for, once the count has stopped
    EXPECT_EQ(m_window->ShownFolder(), 0);
    EXPECT_EQ(List()->RowName(List()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED)),
              wxT("music"));
}

#ifndef _WIN32
// Threads of this process, and those of them waiting inside a request to a
// FUSE file system.
std::pair<int, int> ThreadsAndFuseWaits()
{
    int threads = 0, waiting = 0;
    for (const fs::directory_entry& task : fs::directory_iterator("/proc/self/task"))
    {
        ++threads;
        std::ifstream wchan(task.path() / "wchan");
        std::string where;
        wchan >> where;
        waiting += where == "request_wait_answer";
    }
    return {threads, waiting};
}

// On a share whose folder asked about never answers its opening, a
// hundred Starts, each stopped by Escape, leave no more threads waiting
// inside the share than one walk's; a local Start meanwhile is exact.
TEST_F(LiveScanTest, HungStartingFolderCostsAtMostOneWalksThreads)
{
    const std::string why = FaultMount::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    m_tree.File("share/start/x", 7);
    FaultMount mount(m_tree.Path("share"), {"--rule", "opendir:/start:hang"});
    ASSERT_TRUE(mount.Mounted());
    const std::pair<int, int> before = ThreadsAndFuseWaits();
    for (int round = 0; round < 100; ++round)
    {
        Ticker ticker([&](int tick) {
            if (tick == 2)
                PressEscape();
        });
        Start(mount.Path("start"));
        ASSERT_TRUE(m_window->ScanStopped()) << round;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::pair<int, int> after = ThreadsAndFuseWaits();
    std::cout << "[ NOTE ] threads before " << before.first << ", after 100 stopped Starts "
              << after.first << " (" << after.second << " inside the share's requests)\n";
    EXPECT_LE(after.second, static_cast<int>(vorlund::RemoteWalkThreads()));
    EXPECT_LE(after.first - before.first,
              static_cast<int>(vorlund::RemoteWalkThreads() + vorlund::DefaultWalkThreads()));
    Start(m_top);
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(ItemAt(0).size, 12005u);
    mount.Release();
}

// On a share whose server never answers: Escape and closing answer at
// once, every time; ten Starts stopped there leave at most one walk's worth
// of threads waiting on it; a Start on a local folder meanwhile is exact;
// and when the server finally answers, nothing it brings is shown.
TEST_F(LiveScanTest, HungShareHoldsUpNeitherTheWindowNorWhatComesAfter)
{
    const std::string why = FaultMount::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    for (int i = 0; i < 80; ++i)
        m_tree.File("share/a/many/d" + std::to_string(i) + "/f", 1);
    m_tree.File("share/b/x", 7);
    FaultMount mount(m_tree.Path("share"), {"--rule", "readdir:/a/many/*:hang"});
    ASSERT_TRUE(mount.Mounted());
    const int threadsBefore = ThreadsAndFuseWaits().first;

    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        Ticker ticker([&](int tick) {
            if (tick == 15)
                PressEscape();
        });
        const auto started = Clock::now();
        Start(mount.Root());
        // The share never answers: the scan ended without its answer.
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
        EXPECT_TRUE(m_window->ScanStopped());
        EXPECT_EQ(List()->RowCount(), 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::pair<int, int> now = ThreadsAndFuseWaits();
    EXPECT_LE(now.second, static_cast<int>(vorlund::RemoteWalkThreads()));
    EXPECT_LE(now.first - threadsBefore, 2 * static_cast<int>(vorlund::RemoteWalkThreads()) + 2);

    // A local folder meanwhile: exact.
    Start(m_top);
    EXPECT_FALSE(m_window->ScanStopped());
    EXPECT_EQ(ItemAt(0).size, 12005u);

    // Closing during a hung request ends the window at once.
    MainWindow* window = m_window;
    bool closed = false, stoppedByClose = false;
    std::unique_ptr<Ticker> ticker;
    const auto started = Clock::now();
    const int result = RunModal([&] {
        ticker = std::make_unique<Ticker>([&, window](int tick) {
            if (tick == 10)
            {
                closed = true;
                window->Close();
            }
        });
        Start(mount.Root());
        stoppedByClose = closed && window->ScanStopped();
    });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(stoppedByClose);
    EXPECT_LT(Clock::now() - started, std::chrono::seconds(10)); // never the share's answer
    ticker.reset();

    EXPECT_EQ(List()->RowCount(), 0); // a stopped Start shows nothing
    const wxString summary = Summary();

    // The server answers at last: nothing of it reaches the window.
    mount.Release();
    NormalWalk();
    wxTheApp->Yield(true);
    EXPECT_EQ(List()->RowCount(), 0);
    EXPECT_TRUE(m_window->Items().empty());
    EXPECT_EQ(Summary(), summary);
}
#endif

// Quit and closing during a scan end the window at once, after the stop.
TEST_F(LiveScanTest, QuitOrCloseDuringAScanEndsTheWindow)
{
    for (const int code : {static_cast<int>(ID_BUTTON_QUIT), static_cast<int>(wxID_CANCEL)})
    {
        SCOPED_TRACE(code);
        SlowWalk(std::chrono::milliseconds(0), true);
        MainWindow* window = m_window;
        bool asked = false, stoppedByAsking = false;
        std::unique_ptr<Ticker> ticker;
        const auto started = Clock::now();
        const int result = RunModal([&] {
            ticker = std::make_unique<Ticker>([&, window, code](int tick) {
                if (tick != 5)
                    return;
                asked = true;
                if (code == wxID_CANCEL)
                    window->Close();
                else
                {
                    wxCommandEvent quit(wxEVT_BUTTON, ID_BUTTON_QUIT);
                    quit.SetEventObject(window->FindWindow(ID_BUTTON_QUIT));
                    window->FindWindow(ID_BUTTON_QUIT)->GetEventHandler()->ProcessEvent(quit);
                }
            });
            Start(m_top);
            stoppedByAsking = asked && window->ScanStopped();
        });
        // The scan is left without the walk, which stays inside its call
        // for 20 s; how soon the modal loop then ends is the toolkit's
        // (seconds under Wine without a window manager).
        EXPECT_EQ(result, code);
        EXPECT_TRUE(stoppedByAsking);
        EXPECT_FALSE(m_release->load());
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(10));
        EXPECT_TRUE(m_window->ScanStopped());
        ticker.reset();
        NormalWalk();
        m_release->store(false);
    }
}

} // namespace
