// MainWindow: construction, destruction, image list and icon resources.
#include "mainwindow/mainwindow.h"

#include "core/folderscan.h"
#include "resources/iconresources.h"

#include <wx/imaglist.h>
#include <wx/sizer.h>

#include "mainwindow/inventorylistctrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(MainWindow, wxDialog);

MainWindow::MainWindow()
{
    Init();
}

MainWindow::MainWindow(wxWindow* parent, int id, const wxString& caption,
                       const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, caption, pos, size, style);
}

bool MainWindow::Create(wxWindow* parent, int id, const wxString& caption,
                        const wxPoint& pos, const wxSize& size, long style)
{
    SetExtraStyle(wxWS_EX_BLOCK_EVENTS);
    wxDialog::Create(parent, id, caption, pos, size, style, wxDialogNameStr);

    CreateControls();
    SetIcon(GetIconResource(wxT("folder")));
    if (GetSizer())
        GetSizer()->SetSizeHints(this);
    Centre(wxBOTH);
    return true;
}

MainWindow::~MainWindow()
{
    // The list is destroyed after this body, with the other children: it
    // must neither draw with the image list nor ask for the texts of items
    // once they are gone.
    if (m_listCtrl)
    {
        m_listCtrl->ClearRows();
        m_listCtrl->SetTextSource(nullptr);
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
    m_nextId = 0;

    m_imageList = new wxImageList(16, 16, true, 1);
    m_imageList->Add(LoadIconResource(wxT("folder")));
    m_imageList->Add(LoadIconResource(wxT("file")));
}

bool MainWindow::ShowToolTips()
{
    return true;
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
