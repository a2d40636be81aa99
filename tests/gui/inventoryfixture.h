// The fixture of the inventory's tests: a window whose message boxes are
// recorded, a temporary tree, and the window's real events (Start, a row
// activated, keys) driven on it.
#ifndef VORLUND_TESTS_INVENTORYFIXTURE_H
#define VORLUND_TESTS_INVENTORYFIXTURE_H

#include "windowfixture.h"

#include "mainwindow/filedetails.h"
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

namespace fs = std::filesystem;

// The platform's separator, between a folder's path and a name.
inline std::string Join(const std::string& folder, const std::string& name)
{
    return folder + vorlund::kPathSeparator + name;
}

inline wxString Sep()
{
    return wxString(vorlund::kPathSeparator);
}

struct Message
{
    wxString text, caption;
    long style;
};

inline std::vector<Message> g_messages;

inline int RecordMessage(const wxString& text, const wxString& caption, long style)
{
    g_messages.push_back({text, caption, style});
    return wxOK;
}

// File Details recorded as a message box, once the disk has answered
// (bounded: a disk that never answers leaves its line saying so).
inline int RecordDetails(MainWindow&, FileDetails& details)
{
    details.WaitForAnswer(std::chrono::seconds(10));
    g_messages.push_back({details.Text(), wxT("File Details"), wxOK | wxICON_INFORMATION});
    return wxID_OK;
}

// A File Details text without its "On disk" line: the test trees' files
// are sparse, and the line is tested on its own.
inline wxString WithoutOnDisk(const wxString& text)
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
        m_savedDetails = MainWindow::s_detailsBox;
        MainWindow::s_detailsBox = RecordDetails;
    }

    void TearDown() override
    {
        MainWindow::s_messageBox = m_saved;
        MainWindow::s_detailsBox = m_savedDetails;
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
    MainWindow::DetailsBoxFunction m_savedDetails = nullptr;
};

#endif
