// MainWindow: the scan of one folder level, and what each of its outcomes
// leaves in the store and the window.
#include "mainwindow/mainwindow.h"

#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scansession.h"

#include <wx/filename.h>
#include <wx/stattext.h>

long MainWindow::GetContent(const wxString& path, long parentId, long id,
                            ScanOutcome* outcome)
{
    PrepareList();
    const bool start = parentId == id;
    if (start)
        StartFolder(path);
    // What a given-up level gives back: the folder as it was.
    const ItemId folderId = start ? 0 : static_cast<ItemId>(id);
    const Item before = *m_items.Find(folderId);
    if (!start)
    {
        // The folder is shown from here on: its ".." row, and its path in
        // the picker.
        AddParentRow(before.parentId);
        ShowInPicker(ItemPath(folderId));
    }
    const ItemId firstRow = m_items.BeginLevel(folderId);
    m_shownId = folderId;
    LevelFigures level;
    bool shownDuringCount = false;
    int error = 0;
    {
        // Ends before anything else is shown: a message box takes input of
        // its own, and a Quit during the scan ends the window after it.
        ScanSession session(*this, folderId, m_listCtrl->RowCount());
        m_lastOutcome = session.Run();
        level = session.Figures();
        shownDuringCount = session.RowsShown();
        error = session.Error();
    }
    if (outcome)
        *outcome = m_lastOutcome;
    // The level's end settles every row's state and the folder's, and
    // forgets what an earlier visit of the level had listed.
    Renumbering moved;
    m_items.EndLevel(folderId, m_lastOutcome, level, before, firstRow, &moved);
    if (!moved.empty())
    {
        const auto now = [&moved](ItemId id) { return moved(id); };
        m_listCtrl->RenumberRows(now);
        m_listCtrl->NameFit().RenumberLevels(now);
    }
    switch (m_lastOutcome)
    {
    case ScanOutcome::Done:
        ShowLevel(folderId, level, shownDuringCount);
        m_listCtrl->NameFit().Keep(folderId);
        return folderId;
    case ScanOutcome::NotOpened:
        ReportNotOpened(path, error);
        return -1;
    case ScanOutcome::Stopped:
        ShowStopped(folderId, path);
        return -1;
    case ScanOutcome::StoppedUnconfirmed:
        ShowLevel(folderId, level, shownDuringCount);
        return -1;
    }
    return -1;
}

// The starting folder: the store holds it alone, as identifier 0, its
// path as typed made whole (no trailing separator, but for a root).
ItemId MainWindow::StartFolder(const wxString& path)
{
    const wxFileName name = wxFileName::DirName(path);
    return m_items.StartAt(ToDisk(name.GetPath(wxPATH_GET_VOLUME)));
}

// The level's rows are all in the list, settled: the list fitted and
// painted, the summary written; the focus on the first row, unless the
// rows had it during the count.
void MainWindow::ShowLevel(ItemId folderId, const LevelFigures& level, bool shownDuringCount)
{
    m_listCtrl->FitColumns();
    m_listCtrl->Update();
    WriteSummary(folderId, m_items.Find(folderId)->children.size(), level.total, level.complete,
                 level.notCounted);
    if (!shownDuringCount)
        FocusFirstRow();
}

void MainWindow::ReportNotOpened(const wxString& path, int error)
{
    // The size found by the parent's scan stays: it is still the best
    // figure known, and the folder stays unscanned for a later try. The
    // system's words for why go on a line of their own, as
    // vorlund-total gives them.
    wxString text = wxT("Unable to opet directory ") + Displayable(path);
    if (error != 0)
        text += wxT("\n") + ReasonText(error);
    s_messageBox(text, wxT("Message"), wxOK | wxCENTRE);
    FocusFirstRow(); // the parent row, if any: the way back
}

// A scan stopped before its level was shown whole: nothing half counted
// stays (the store took it back). A stopped Start leaves the list empty; a
// stopped visit shows the level above again, the folder as its current
// row, and says on the line that the visit was stopped.
void MainWindow::ShowStopped(ItemId folderId, const wxString& path)
{
    const Item& folder = *m_items.Find(folderId);
    if (folder.parentId != folderId)
    {
        DisplayList(folder.parentId, folderId);
        ShowInPicker(ItemPath(folder.parentId));
        const wxString stopped = wxT(" (visit to ") + FolderName(folderId) + wxT(" stopped)");
        m_summaryTail += stopped;
        FitSummary();
        // The whole line is the tooltip's first.
        wxString tip = m_summaryText->GetToolTipText();
        const int lineEnd = tip.Find('\n');
        tip = lineEnd == wxNOT_FOUND ? tip + stopped : tip.Left(lineEnd) + stopped + tip.Mid(lineEnd);
        m_summaryText->SetToolTip(tip);
        return;
    }
    ClearContent();
    PrepareList();
    m_shownId = -1;
    m_summaryText->UnsetToolTip();
    m_summaryPath.clear();
    m_summaryTail.clear();
    m_summaryText->SetLabelText(Displayable(path) + wxT(": scan stopped"));
    m_listCtrl->TakeFocus();
}

void MainWindow::StopScan()
{
    if (m_session)
        m_session->Stop();
}
