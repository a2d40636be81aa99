// MainWindow: the scan of one folder level, and what each of its outcomes
// leaves in the window.
#include "mainwindow/mainwindow.h"

#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scansession.h"

#include <wx/filename.h>
#include <wx/filepicker.h>
#include <wx/textctrl.h>

long MainWindow::GetContent(const wxString& path, long parentId, long id)
{
    const bool start = parentId == id;
    const ItemId folderId = start ? StartFolder(path) : static_cast<ItemId>(id);
    int error = 0;
    {
        // Ends before anything else is shown: a message box takes input of
        // its own, and a Quit during the scan ends the window after it.
        // The level's end has settled every row's state and the folder's.
        ScanSession session(*this, folderId);
        m_lastOutcome = session.Run();
        error = session.Error();
    }
    switch (m_lastOutcome)
    {
    case ScanOutcome::Done:
        ShowCounted(folderId);
        return folderId;
    case ScanOutcome::StoppedUnconfirmed:
        ShowCounted(folderId);
        return -1;
    case ScanOutcome::NotOpened:
        ReportNotOpened(folderId, path, error);
        return -1;
    case ScanOutcome::Stopped:
        ShowStopped(folderId, path);
        return -1;
    }
    return -1;
}

Activity MainWindow::Doing() const
{
    return m_session ? m_session->Doing() : Activity::Starting;
}

ControlsView MainWindow::ControlsNow() const
{
    return m_session ? Controls(m_session->Doing()) : Controls();
}

// The starting folder: the store holds it alone, as identifier 0, its
// path as typed made whole (no trailing separator, but for a root). The
// list forgets the rows of what the store forgets.
ItemId MainWindow::StartFolder(const wxString& path)
{
    PrepareList();
    m_shownId = -1;
    const wxFileName name = wxFileName::DirName(path);
    return m_items.StartAt(ToDisk(name.GetPath(wxPATH_GET_VOLUME)));
}

// The level's rows are all in the list, settled: the list fitted and
// painted, the line written. The keys go to its rows, unless they were
// there already (where the user may have moved during the count).
void MainWindow::ShowCounted(ItemId folderId)
{
    m_line = LineSubject();
    m_line.folder = folderId;
    if (m_shownId != folderId)
    {
        // Stopped the moment it was to be shown.
        DisplayList(folderId);
        return;
    }
    m_listCtrl->FitColumns();
    m_listCtrl->Refresh(); // rows whose count never came say so now
    DrawShownLine();
    m_items.SetViewMemo(folderId, m_listCtrl->NameFit().Memo());
    if (!m_listCtrl->HasKeyFocus())
        FocusFirstRow();
    PaintNow();
}

// The folder could not be opened: a box says why. A Start shows nothing
// else; a visit leaves the level above shown as it was, and its line.
void MainWindow::ReportNotOpened(ItemId folderId, const wxString& path, int error)
{
    // The size found by the parent's scan stays: it is still the best
    // figure known, and the folder stays unscanned for a later try. The
    // system's words for why go on a line of their own, as
    // vorlund-total gives them.
    wxString text = wxT("Unable to opet directory ") + Displayable(path);
    if (error != 0)
        text += wxT("\n") + ReasonText(error);
    const Item& folder = *m_items.Find(folderId);
    if (folder.parentId == folderId)
    {
        m_line = LineSubject();
        m_line.start = LineSubject::Start::NotOpened;
        m_line.startPath = ToDisk(path);
        DrawShownLine();
        s_messageBox(text, wxT("Message"), wxOK | wxCENTRE);
        if (wxTextCtrl* field = m_dirPicker->GetTextCtrl())
            field->SetFocus();
        return;
    }
    if (m_shownId != folder.parentId)
        DisplayList(folder.parentId, folderId);
    else
        DrawShownLine();
    s_messageBox(text, wxT("Message"), wxOK | wxCENTRE);
}

// A scan stopped before its level was shown whole: nothing half counted
// stays (the store took it back). A stopped Start leaves the list empty
// and the field ready for another; a stopped visit shows the level above
// (as it was, where it stayed shown), and says on the line that the visit
// was stopped.
void MainWindow::ShowStopped(ItemId folderId, const wxString& path)
{
    const Item& folder = *m_items.Find(folderId);
    if (folder.parentId != folderId)
    {
        const ItemId parent = folder.parentId;
        if (m_shownId != parent)
            DisplayList(parent, folderId);
        m_line = LineSubject();
        m_line.folder = parent;
        m_line.stoppedVisit = folderId;
        DrawShownLine();
        return;
    }
    ClearContent();
    PrepareList();
    m_shownId = -1;
    m_line = LineSubject();
    m_line.start = LineSubject::Start::Stopped;
    m_line.startPath = ToDisk(path);
    DrawShownLine();
    if (wxTextCtrl* field = m_dirPicker->GetTextCtrl())
        field->SetFocus();
}

void MainWindow::StopScan()
{
    if (m_session)
        m_session->Stop();
}
