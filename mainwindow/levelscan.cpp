// MainWindow: the scan of one folder level, and what each of its outcomes
// leaves in the store and the window.
#include "mainwindow/mainwindow.h"

#include "mainwindow/disktext.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/scansession.h"

#include <wx/filename.h>
#include <wx/stattext.h>

ScanStages* MainWindow::s_scanStages = nullptr;

void MainWindow::ClearContent()
{
    m_items.Clear();
    if (m_listCtrl) // a window made without Create has none
        m_listCtrl->NameFit().ForgetLevels();
}

long MainWindow::GetContent(const wxString& path, long parentId, long id,
                            ScanOutcome* outcome)
{
    PrepareList();
    const bool start = parentId == id;
    // What a stopped scan gives back: the folder as it was (a new starting
    // folder is forgotten whole).
    const Item before = start ? Item() : *m_items.Find(static_cast<ItemId>(id));
    const ItemId folderId = start ? StartFolder(path) : ReopenFolder(static_cast<ItemId>(id));
    m_shownId = folderId;
    const ItemId firstChildId = m_items.NextId();
    LevelFigures level;
    int error = 0;
    {
        // Ends before anything else is shown: a message box takes input of
        // its own, and a Quit during the scan ends the window after it.
        ScanSession session(*this, folderId, m_listCtrl->RowCount());
        m_lastOutcome = session.Run();
        if (m_lastOutcome == ScanOutcome::Done ||
            m_lastOutcome == ScanOutcome::StoppedUnconfirmed)
            level = session.Figures();
        error = session.Error();
    }
    if (outcome)
        *outcome = m_lastOutcome;
    switch (m_lastOutcome)
    {
    case ScanOutcome::Done:
        FinishLevel(folderId, level);
        return folderId;
    case ScanOutcome::NotOpened:
        ReportNotOpened(path, error);
        return -1;
    case ScanOutcome::Stopped:
        TakeBack(folderId, firstChildId, before, path);
        return -1;
    case ScanOutcome::StoppedUnconfirmed:
        LeaveUnconfirmed(folderId, level);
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

// A folder of the store opened for the first time, under its ".." row:
// what a stopped count left of its level makes way for the new one.
ItemId MainWindow::ReopenFolder(ItemId id)
{
    Item& folder = *m_items.Find(id);
    folder.children.Clear();
    AddParentRow(folder.parentId);
    return id;
}

// The level is listed: the folder is scanned, its figure is what the level
// lists, and the list shows it whole.
void MainWindow::FinishLevel(ItemId folderId, const LevelFigures& level)
{
    Item& folder = *m_items.Find(folderId);
    folder.scanned = true;
    folder.levelComplete = level.complete;
    if (!folder.isLink)
    {
        // What the level lists replaces the total its parent's scan found
        // (hidden entries left out, say); a link keeps its own length.
        folder.size = level.total;
        folder.complete = level.complete;
    }
    if (!folder.isLink)
        m_items.SetError(folderId, level.reasons.empty() ? 0 : level.reasons.front());
    ShowLevel(folderId, level);
    m_listCtrl->NameFit().Keep(folderId);
}

void MainWindow::LeaveUnconfirmed(ItemId folderId, const LevelFigures& level)
{
    // Its figure in the level above stays what that walk found.
    m_items.Find(folderId)->levelComplete = level.complete;
    ShowLevel(folderId, level);
}

// The level's rows are all in the list: its figures to the store, the list
// fitted and painted, the summary written; the focus on the first row,
// unless the rows had it during the count.
void MainWindow::ShowLevel(ItemId folderId, const LevelFigures& level)
{
    m_items.SetHiddenLeftOut(folderId, level.hiddenLeftOut);
    m_items.SetLevelReasons(folderId, level.reasons);
    m_listCtrl->FitColumns();
    m_listCtrl->Update();
    WriteSummary(folderId, m_items.Find(folderId)->children.size(), level.total, level.complete);
    if (!level.shownDuringCount)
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

// Takes back what a stopped scan had recorded: nothing half counted stays.
// A stopped Start leaves the store and the list empty; a stopped drill-down
// gives the folder back what its parent's scan found, leaves it unscanned
// and shows the parent again, the folder as its current row.
void MainWindow::TakeBack(ItemId folderId, ItemId firstChildId, const Item& before,
                          const wxString& path)
{
    m_items.TruncateTo(firstChildId);
    Item& folder = *m_items.Find(folderId);
    folder = before;
    if (folder.parentId != folderId)
    {
        DisplayList(folder.parentId, folderId);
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
