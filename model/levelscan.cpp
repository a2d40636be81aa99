// The scan of one folder level, step by step.
#include "model/levelscan.h"

#include <algorithm>
#include <utility>

namespace
{

// Rows added in one step: a slice that takes a millisecond or so, so that
// the window's events come between slices of a level of a million files.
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

int MissedError(const vorlund::FolderTotal& total)
{
    return total.missed == 0 ? 0 : total.missedError;
}

} // namespace

LevelScan::LevelScan(ItemStore& items, ItemId folder, bool withHidden)
    : m_items(items),
      m_folder(folder),
      m_before(*items.Find(folder)),
      m_scan(items.PathOf(folder), withHidden, vorlund::WalkMethod::Native, true)
{
    m_firstRow = m_items.BeginLevel(folder);
    // The starting folder's level is shown from the first moment, its rows
    // as their totals come.
    m_start = m_before.parentId == folder;
    m_shown = m_start;
    // A folder an earlier walk opened, and walked: what it found below can
    // be shown at once (a link to a folder is walked by no one).
    m_knows = m_items.KnownFolder(folder, m_known) && m_known.tree->Opened(m_known.node) &&
              !m_known.tree->IsLink(m_known.node);
}

LevelStep LevelScan::Advance()
{
    LevelStep step;
    step.firstRow = m_items.NextId();
    if (m_phase != Phase::Finished && Stopping())
    {
        // A level never stands in part: stopped before it is whole, the
        // visit is given up; once whole, it stays, its figures as they
        // are. Stopped once every figure is in, only the tree is lost.
        Finish(m_phase == Phase::Keeping ? ScanOutcome::Done
               : m_rowsShown             ? ScanOutcome::StoppedUnconfirmed
                                         : ScanOutcome::Stopped,
               step);
        return step;
    }
    switch (m_phase)
    {
    case Phase::Listing: List(step); break;
    case Phase::Subfolders:
        if (m_knows)
            AddKnownSubfolders(step);
        else
            AddCountedSubfolders(step);
        break;
    case Phase::Files: AddFiles(step); break;
    case Phase::Confirming: Confirm(step); break;
    case Phase::Keeping: Keep(step); break;
    case Phase::Finished: step.finished = true; break;
    }
    return step;
}

Activity LevelScan::Doing() const
{
    if (m_start)
        return Activity::Starting;
    if (!m_shown)
        return Activity::Opening;
    return m_knows ? Activity::Recounting : Activity::Counting;
}

LevelProgress LevelScan::Progress() const
{
    const vorlund::ScanProgress walked = m_scan.Progress();
    LevelProgress progress;
    progress.activity = Doing();
    progress.listed = m_phase != Phase::Listing;
    progress.items = walked.items;
    progress.bytes = walked.bytes;
    progress.rows = m_items.Find(m_folder)->children.size();
    if (!progress.listed)
        return progress;
    progress.subfolders = m_scan.Subfolders().size();
    // As the rows show it: a level counted again has the totals it took
    // in; another, every total the walk has made whole, in whatever order.
    progress.whole = m_knows ? m_confirmed : std::min(walked.done, progress.subfolders);
    // The walk names the first subfolder still counted: the one being read
    // when it is the last.
    if (progress.subfolders - progress.whole == 1)
        progress.reading = walked.current;
    return progress;
}

std::size_t LevelScan::RowsToCome() const
{
    return Listed() ? m_scan.Subfolders().size() + m_scan.Files().size() : 0;
}

void LevelScan::List(LevelStep& step)
{
    if (!m_scan.Listed())
        return;
    const vorlund::FolderListing& listing = m_scan.Listing();
    if (!listing.opened)
    {
        m_error = listing.error;
        Finish(ScanOutcome::NotOpened, step);
        return;
    }
    if (m_knows)
        m_knownByName = m_known.tree->ChildrenByName(m_known.node);
    m_phase = Phase::Subfolders;
    step.listed = true;
    // A level no count has been through is shown as its rows come.
    if (!m_knows && !m_shown)
        Show(step);
}

void LevelScan::Show(LevelStep& step)
{
    m_shown = true;
    step.showLevel = true;
}

void LevelScan::AddCountedSubfolders(LevelStep& step)
{
    const std::size_t count = m_scan.Subfolders().size();
    const std::size_t done = std::min(m_scan.TotalsDone(), m_next + kRowsAtOnce);
    for (; m_next < done; ++m_next)
    {
        const vorlund::FolderTotal total = m_scan.SubfolderTotal(m_next);
        m_items.AddRow(m_folder, SubfolderItem(m_next, total), MissedError(total));
        ++step.rowsAdded;
    }
    if (m_next == count)
    {
        m_next = 0;
        m_phase = Phase::Files;
    }
}

void LevelScan::AddKnownSubfolders(LevelStep& step)
{
    const vorlund::FolderListing& listing = m_scan.Listing();
    const vorlund::IndexList& subfolders = m_scan.Subfolders();
    const std::size_t end = std::min(subfolders.size(), m_next + kRowsAtOnce);
    for (; m_next < end; ++m_next)
    {
        const auto found = m_knownByName.find(listing.Name(subfolders[m_next]));
        const vorlund::FolderTree::Node node =
            found == m_knownByName.end() ? vorlund::FolderTree::kNone : found->second;
        const vorlund::FolderTotal figure = KnownFigure(m_next, node);
        Item child = SubfolderItem(m_next, figure);
        // A subfolder made since has no figure yet, never 0; the others'
        // are the earlier walk's, until counted again.
        child.figure = child.isLink                         ? Figure::Fresh
                       : node == vorlund::FolderTree::kNone ? Figure::Counting
                                                            : Figure::Earlier;
        const ItemId id = m_items.AddRow(m_folder, child, MissedError(figure));
        // A visit below goes on from what this tree knows, until the
        // level's own walk knows better.
        if (node != vorlund::FolderTree::kNone)
            m_items.SetKnown(id, m_known.treeIndex, node);
        ++step.rowsAdded;
    }
    if (m_next == subfolders.size())
    {
        m_knownByName = {};
        m_next = 0;
        m_phase = Phase::Files;
    }
}

void LevelScan::AddFiles(LevelStep& step)
{
    const vorlund::FolderListing& listing = m_scan.Listing();
    const vorlund::IndexList& files = m_scan.Files();
    const std::size_t end = std::min(files.size(), m_next + kRowsAtOnce);
    for (; m_next < end; ++m_next)
    {
        const vorlund::FolderEntry& entry = listing.entries[files[m_next]];
        Item child;
        child.name = DiskName(listing.Name(entry));
        child.isLink = entry.isLink;
        child.size = entry.size;
        child.noAccess = !entry.sizeKnown;
        child.complete = entry.sizeKnown;
        m_items.AddRow(m_folder, child, entry.sizeKnown ? 0 : entry.error);
        ++step.rowsAdded;
    }
    if (m_next < files.size())
        return;
    if (m_knows)
    {
        // The level stands whole: it is shown, and counted again.
        m_rowsShown = true;
        Show(step);
        m_phase = Phase::Confirming;
        return;
    }
    m_phase = Phase::Keeping;
}

void LevelScan::Confirm(LevelStep& step)
{
    // Each row as soon as its total is whole, whatever the order in which
    // the walk finishes them.
    const std::size_t count = m_scan.Subfolders().size();
    for (const std::size_t finished = m_scan.TotalsFinished(); m_confirmed < finished;
         ++m_confirmed)
    {
        const std::size_t i = m_scan.FinishedSubfolder(m_confirmed);
        const vorlund::FolderTotal total = m_scan.SubfolderTotal(i);
        m_items.ConfirmRow(m_firstRow + static_cast<ItemId>(i), SubfolderItem(i, total),
                           MissedError(total));
        step.changed.push_back(i);
    }
    if (m_confirmed == count)
        m_phase = Phase::Keeping;
}

void LevelScan::Keep(LevelStep& step)
{
    // The walk ends a moment after its last total.
    if (!m_scan.Finished())
        return;
    if (std::unique_ptr<vorlund::FolderTree> tree = m_scan.TakeTree())
    {
        const std::uint32_t kept = m_items.KeepTree(std::move(tree), m_folder);
        const std::size_t count = m_scan.Subfolders().size();
        for (std::size_t i = 0; i < count; ++i)
            m_items.SetKnown(m_firstRow + static_cast<ItemId>(i), kept,
                             static_cast<vorlund::FolderTree::Node>(i));
    }
    Finish(ScanOutcome::Done, step);
}

void LevelScan::Finish(ScanOutcome outcome, LevelStep& step)
{
    LevelReading reading;
    // The rows point into the listing's names: the store keeps them with
    // the rows it keeps.
    if (outcome == ScanOutcome::Done || outcome == ScanOutcome::StoppedUnconfirmed)
    {
        const vorlund::FolderListing& listing = m_scan.Listing();
        reading.whole = listing.missed == 0;
        reading.error = listing.error; // the folder's own reading, failed part way
        reading.hiddenLeftOut = m_scan.HiddenLeftOut();
        m_items.KeepNames(std::move(m_scan.TakeListing().names));
    }
    m_items.EndLevel(m_folder, outcome, reading, m_before, m_firstRow);
    m_outcome = outcome;
    m_phase = Phase::Finished;
    step.finished = true;
}

Item LevelScan::SubfolderItem(std::size_t i, const vorlund::FolderTotal& total) const
{
    const vorlund::FolderListing& listing = m_scan.Listing();
    const vorlund::FolderEntry& entry = listing.entries[m_scan.Subfolders()[i]];
    Item child;
    child.name = DiskName(listing.Name(entry));
    child.isFolder = true;
    child.isLink = entry.isLink;
    child.size = total.isFolder ? total.bytes : 0;
    child.complete = total.missed == 0;
    child.noAccess = !total.isFolder && total.missed > 0;
    return child;
}

vorlund::FolderTotal LevelScan::KnownFigure(std::size_t i, vorlund::FolderTree::Node node) const
{
    const vorlund::FolderEntry& entry = m_scan.Listing().entries[m_scan.Subfolders()[i]];
    if (entry.isLink) // its own length, which the listing has: final at once
        return vorlund::LinkTotal(entry);
    if (node == vorlund::FolderTree::kNone)
        return vorlund::FolderTotal(); // made since: none yet
    return KeptTotal(*m_known.tree, node);
}

