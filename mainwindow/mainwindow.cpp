// MainWindow: its members' starting values, destruction, the image list
// and icon resources, the store emptied.
#include "mainwindow/mainwindow.h"

#include "core/walk/folderscan.h"
#include "resources/iconresources.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>
#include <wx/event.h>
#include <wx/display.h>
#include <wx/filepicker.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>

#include <algorithm>

#include "mainwindow/listctrl/inventorylistctrl.h"

MainWindow::~MainWindow()
{
    // The list is destroyed after this body, with the other children: it
    // must neither draw with the image list nor ask for the texts of items
    // once they are gone.
    if (m_listCtrl)
    {
        m_listCtrl->ClearRows();
        m_listCtrl->SetSources(InventoryListCtrl::Sources());
        m_listCtrl->SetImageList(NULL, wxIMAGE_LIST_SMALL);
    }
    delete m_imageList;
    // The store's items would otherwise outlive the window.
    ClearContent();
}

void MainWindow::Init()
{
    m_dirPicker = NULL;
    m_hiddenCheckBox = NULL;
    m_listCtrl = NULL;
    m_sidePanel = NULL;
    m_summaryText = NULL;

    m_imageList = new wxImageList(16, 16, true, 1);
    m_imageList->Add(LoadIconResource(wxT("folder")));
    m_imageList->Add(LoadIconResource(wxT("file")));
}

wxBitmap MainWindow::GetBitmapResource(const wxString& WXUNUSED(name))
{
    return wxNullBitmap;
}

wxIcon MainWindow::GetIconResource(const wxString& name)
{
    if (name == wxT("folder"))
        return LoadIconResource(wxT("folder"));
    return wxNullIcon;
}

void MainWindow::ClearContent()
{
    m_items.Clear();
}
