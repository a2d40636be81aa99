// The main window's scan session: one scan of a folder level from its
// start to its outcome, while the window's events go on. Private to the
// main window's sources.
#ifndef VORLUND_MAINWINDOW_SCANSESSION_H
#define VORLUND_MAINWINDOW_SCANSESSION_H

#include "core/walk/folderscan.h"
#include "mainwindow/mainwindow.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxEventLoopBase;
class wxEventLoopActivator;

// Reads the level on other threads and adds its rows to the list as they
// come: each subfolder's as soon as its total is whole, then the files' in
// slices. Every name is measured for the Name column before its row is
// painted: while the folder is still being read, as the listing hands the
// names on, or else as its row is added. In between, every few
// milliseconds, the window's events are handled, so
// that it paints, moves and shows the progress; of the user's input only
// what stops the scan or ends the window acts (ScanInputFilter).
//
// Start's button reads "Stop" for the session's life. Its end restores the
// button and, when Quit or closing came during the scan, ends the window.
// Made where no event loop runs (a handler called directly), it runs the
// window's events in a loop of its own: on Windows, yielding outside any
// loop dispatches nothing.
class MainWindow::ScanSession
{
public:
    // Starts reading the folder `folderId` of the store, whose rows go to
    // the list from `firstRow` on.
    ScanSession(MainWindow& window, ItemId folderId, unsigned firstRow);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // Runs the scan to its outcome. Done: every entry the level shows is
    // in the store under the folder and in the list, its names measured.
    // NotOpened: nothing was added; Error() tells why. Stopped: what was
    // added is the caller's to take back (ItemStore::EndLevel), the level
    // never shown in part. StoppedUnconfirmed: every entry is in the store
    // and the list, some subfolders with their earlier figures, not
    // confirmed, or none yet (a folder a kept tree knows is shown whole at
    // once from it, then counted again).
    ScanOutcome Run();
    int Error() const { return m_error; }
    // What the level's rows come to, once Run answered Done (or, as shown,
    // StoppedUnconfirmed).
    LevelFigures Figures() const
    {
        LevelFigures figures;
        figures.total = m_levelTotal;
        figures.complete = m_levelReadWhole && m_incompleteRows == 0;
        figures.reasons = m_reasons;
        figures.hiddenLeftOut = m_scan.HiddenLeftOut();
        return figures;
    }

    // Asks the scan to stop; Run returns soon after with Stopped.
    void Stop();
    // Stops, and ends the window with `code` once Run has returned.
    void EndAfter(int code);
    // Whether the level's rows are shown while its subfolders are counted
    // again: the user may move in them, and go back or open a row, which
    // first stops the count (StopThen).
    bool RowsShown() const { return m_rowsShown; }
    // Whether the level is a subfolder's, under its ".." row: going back
    // stops the scan, and a stopped visit shows the parent (Run's Stopped).
    bool BelowStart() const { return m_belowStart; }
    // Stops, and does `then` once Run has returned and the window's
    // handler that ran the scan has too.
    void StopThen(std::function<void()> then);

private:
    class InputFilter;

    // Measures, a slice at a time, the names of the level read so far, for
    // the Name column: while the folder is still being read, on a thread
    // that would otherwise wait. Answers whether there were any.
    bool MeasureNamesRead();
    bool PrepareItems();
    // Measures the names of the rows just added (unless they were, ahead).
    void MeasureNewRows();
    // Processes the window's events until subfolder `i` has its total
    // (true) or the scan is stopped (false).
    bool WaitForTotal(std::size_t i);
    bool AddSubfolders();
    bool AddFiles();
    // The row of subfolder `i` as its total `total` makes it.
    Item SubfolderItem(std::size_t i, const vorlund::FolderTotal& total) const;
    // Where a kept tree knows the folder: every row at once, subfolders
    // with the figures the tree holds (or counting, those it does not
    // know), then files; false when stopped before all of them were in.
    bool AddAllRows();
    // Then each subfolder's figure replaced in place by its new total, in
    // order, as it comes; false when stopped before the last.
    bool ConfirmSubfolders();
    // What is known of subfolder `i` before it is counted again: a link's
    // own length, the total of node `node` of the kept tree, or nothing
    // (kNone: a subfolder no earlier walk knew).
    vorlund::FolderTotal KnownFigure(std::size_t i, vorlund::FolderTree::Node node) const;
    // Keeps the tree the scan's walk kept, for the visits to come.
    void KeepTree();
    // Records the files [first, end) of the listing's, in its order.
    void RecordFiles(std::size_t first, std::size_t end);
    // Records `child` as the next child of the folder, without a row;
    // `error`, when not 0, is what reading it failed with (a reason of the
    // level's, unless the figure is an earlier count's).
    ItemId Record(Item child, int error = 0);
    // Gives the recorded item `id` the figure of `fresh`.
    void Replace(ItemId id, const Item& fresh, int error);
    // Keeps `error` among the level's reasons, once.
    void AddReason(int error);
    // Processes the window's events until `ready` answers true (true) or
    // the scan is stopped (false); meanwhile does what `meanwhile` does
    // while it answers true.
    bool WaitFor(const std::function<bool()>& ready,
                 const std::function<bool()>& meanwhile = nullptr);
    // Between slices of work: handles the window's events when they are
    // due; answers false once the scan is stopped.
    bool Breathe();
    void TurnEventLoop();
    void ShowProgress();
    // Fits the Name column to the rows so far and repaints the list, at
    // most so often.
    void RepaintIfDue();
    bool Stopping() const { return m_scan.Stopping(); }

    MainWindow& m_window;
    const ItemId m_folderId;
    unsigned m_row; // where the next row goes
    vorlund::FolderScan m_scan;
    std::unique_ptr<InputFilter> m_filter;
    std::unique_ptr<wxEventLoopBase> m_ownLoop;
    std::unique_ptr<wxEventLoopActivator> m_activator;

    std::vector<const char*> m_namesRead; // taken from the scan
    std::size_t m_namesMeasured = 0;      // of m_namesRead
    std::size_t m_namesSeen = 0;          // taken in all
    int m_error = 0;
    int m_endCode = 0; // the modal code to end with, once stopped
    std::uint64_t m_levelTotal = 0;     // of the rows as shown
    bool m_levelReadWhole = true;       // the folder's own reading
    std::size_t m_incompleteRows = 0;   // rows marked as short
    std::vector<int> m_reasons;         // why the level is not complete
    // What a kept tree knows of the folder, where one does.
    bool m_knows = false;
    ItemStore::Known m_known{};
    ItemId m_firstSubfolder = 0; // the item of the level's first subfolder
    unsigned m_subfolderRow = 0; // and its row
    bool m_rowsShown = false;
    bool m_belowStart = false;
    std::function<void()> m_then; // to do once the session has ended
    std::chrono::steady_clock::time_point m_lastTurn;     // of the event loop
    std::chrono::steady_clock::time_point m_lastProgress; // its text shown
    std::chrono::steady_clock::time_point m_lastRepaint;  // of the rows
};

#endif
