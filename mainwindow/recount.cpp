// MainWindow: the scan of a level that a kept tree knows (a folder opened
// for the first time after the Start's walk, or the walk of the level
// above, went through it). Every row is shown at once, each subfolder with
// the figure the tree holds, marked as not confirmed; then the level is
// counted again, and each figure is replaced in place as soon as its new
// total is whole. What the new walk finds is kept in turn, for the visits
// below.
#include "mainwindow/scansession.h"

#include "core/text/sizeclass.h"
#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/listctrl/listaccessibility.h"
#include "mainwindow/scanstages.h"

#include <string_view>
#include <unordered_map>

namespace
{

// Rows recorded between two looks at the window's events.
const std::size_t kRowsAtOnce = 1024;

// What the kept tree says of folder `node`, as a walk of it would say it.
vorlund::FolderTotal KeptTotal(const vorlund::FolderTree& tree, vorlund::FolderTree::Node node)
{
    vorlund::FolderTotal total;
    total.isFolder = tree.Opened(node);
    total.bytes = tree.Bytes(node);
    total.missed = tree.Missed(node);
    total.missedError = tree.MissedError(node);
    return total;
}

} // namespace

vorlund::FolderTotal MainWindow::ScanSession::KnownFigure(std::size_t i,
                                                          vorlund::FolderTree::Node node) const
{
    const vorlund::FolderEntry& entry = m_scan.Listing().entries[m_scan.Subfolders()[i]];
    if (entry.isLink) // its own length, which the listing has: final at once
        return vorlund::LinkTotal(entry);
    if (node == vorlund::FolderTree::kNone)
        return vorlund::FolderTotal(); // made since: none yet
    return KeptTotal(*m_known.tree, node);
}

bool MainWindow::ScanSession::AddAllRows()
{
    const vorlund::FolderListing& listing = m_scan.Listing();
    const vorlund::IndexList& subfolders = m_scan.Subfolders();
    const vorlund::FolderTree& tree = *m_known.tree;
    const std::unordered_map<std::string_view, vorlund::FolderTree::Node> known =
        tree.ChildrenByName(m_known.node);
    m_firstSubfolder = m_window.NextId();
    m_subfolderRow = m_row;
    {
        StageClock clock(&ScanStages::store);
        for (std::size_t i = 0; i < subfolders.size(); ++i)
        {
            if (i % kRowsAtOnce == 0)
                Breathe(); // a level of very many subfolders: the window lives
            const auto found = known.find(listing.Name(subfolders[i]));
            const vorlund::FolderTree::Node node =
                found == known.end() ? vorlund::FolderTree::kNone : found->second;
            const vorlund::FolderTotal figure = KnownFigure(i, node);
            Item child = SubfolderItem(i, figure);
            // A subfolder made since has no figure yet, never 0; the
            // others' are the earlier walk's, until counted again.
            child.figure = child.isLink                       ? Figure::Fresh
                           : node == vorlund::FolderTree::kNone ? Figure::Counting
                                                                : Figure::Earlier;
            const ItemId id = Record(child, figure.missed == 0 ? 0 : figure.missedError);
            // A visit below goes on from what this tree knows, until the
            // level's own walk knows better.
            if (node != vorlund::FolderTree::kNone)
                m_window.m_items.SetKnown(id, m_known.treeIndex, node);
        }
    }
    {
        StageClock clock(&ScanStages::rows);
        m_window.m_listCtrl->AppendRows(m_firstSubfolder, static_cast<long>(subfolders.size()));
        m_row += static_cast<unsigned>(subfolders.size());
    }
    MeasureNewRows();
    // The files follow; stopped before they are all in, the visit is
    // given up (Run).
    if (!AddFiles())
        return false;
    // The level stands whole: the user may move in it while it is counted.
    m_rowsShown = true;
    ShowProgress(); // says at once that the level is being counted again
    m_window.m_listCtrl->FitColumns();
    m_window.m_listCtrl->Update();
    // A screen reader hears the folder, and that it is being counted.
    m_window.TellReaders(m_folderId,
                         wxString::FromUTF8(vorlund::SummaryTail(
                             m_window.m_items.Find(m_folderId)->children.size(), m_levelTotal,
                             m_incompleteRows > 0).c_str()) +
                             wxT(", being counted again"));
    m_window.FocusFirstRow();
    return true;
}

bool MainWindow::ScanSession::ConfirmSubfolders()
{
    // Each row as soon as its total is whole, whatever the order in which
    // the walk finishes them.
    const std::size_t count = m_scan.Subfolders().size();
    std::size_t confirmed = 0;
    while (confirmed < count)
    {
        {
            StageClock clock(&ScanStages::totals);
            if (!WaitFor([this, confirmed] { return m_scan.TotalsFinished() > confirmed; }))
                return false;
        }
        for (const std::size_t finished = m_scan.TotalsFinished(); confirmed < finished; ++confirmed)
        {
            const std::size_t i = m_scan.FinishedSubfolder(confirmed);
            const vorlund::FolderTotal total = m_scan.SubfolderTotal(i);
            const ItemId id = m_firstSubfolder + static_cast<ItemId>(i);
            Replace(id, SubfolderItem(i, total), total.missed == 0 ? 0 : total.missedError);
            const long row = static_cast<long>(m_subfolderRow + i);
            m_window.m_listCtrl->RefreshItem(row);
            RowChanged(m_window.m_listCtrl, row);
        }
        RepaintIfDue();
    }
    return true;
}

void MainWindow::ScanSession::KeepTree()
{
    // The walk ends a moment after its last total.
    if (!WaitFor([this] { return m_scan.Finished(); }))
        return;
    std::unique_ptr<vorlund::FolderTree> tree = m_scan.TakeTree();
    if (!tree)
        return;
    ItemStore& items = m_window.m_items;
    const std::uint32_t kept = items.KeepTree(std::move(tree), m_folderId);
    const std::size_t count = m_scan.Subfolders().size();
    for (std::size_t i = 0; i < count; ++i)
        items.SetKnown(m_firstSubfolder + static_cast<ItemId>(i), kept,
                       static_cast<vorlund::FolderTree::Node>(i));
}
