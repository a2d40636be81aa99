/*
 * Registers image formats, runs the main window modally and notes its normal end in a static flag,
 * which is read after wxEntry returns.
 */
#include "app/vorlundapp.h"

#include "app/desktop.h"
#include "mainwindow/mainwindow.h"

#include <wx/image.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagxpm.h>
#include <wx/intl.h>

wxIMPLEMENT_CLASS(VorlundApp, wxApp);

wxBEGIN_EVENT_TABLE(VorlundApp, wxApp)
wxEND_EVENT_TABLE()

bool VorlundApp::s_ranToEnd = false;

VorlundApp::VorlundApp()
{
    Init();
}

VorlundApp::~VorlundApp()
{
}

void VorlundApp::Init()
{
}

bool VorlundApp::OnInit()
{
    // wxImage takes ownership of the handlers, and an image in one of these formats loads only
    // once its handler is registered.
    wxImage::AddHandler(new wxXPMHandler);
    wxImage::AddHandler(new wxPNGHandler);
    wxImage::AddHandler(new wxJPEGHandler);
    wxImage::AddHandler(new wxGIFHandler);
    KeepNoRecentFiles();

    const wxString title =
        _("Vorlund - File Inventory and Disk Usage Analyzer");
    MainWindow* mainWindow = new MainWindow(NULL, ID_MAINWINDOW, title,
        wxDefaultPosition, wxSize(640, 480),
        wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU | wxCLOSE_BOX |
            wxMAXIMIZE_BOX | wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    mainWindow->ShowModal();
    mainWindow->Destroy();

    s_ranToEnd = true;
    return false;
}

// wxEntry skips this when OnInit answers false, so cleanup placed here would not run.
int VorlundApp::OnExit()
{
    return wxApp::OnExit();
}

// Static because wxEntry has already deleted the application object by then.
int VorlundApp::ExitStatus(int entryResult)
{
    return s_ranToEnd ? 0 : entryResult;
}
