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
    // added is the caller's to take back.
    ScanOutcome Run();
    int Error() const { return m_error; }
    // What the level listed comes to, once Run answered Done.
    LevelFigures Figures() const
    {
        return {m_levelTotal, m_levelComplete, m_reasons, m_scan.HiddenLeftOut()};
    }

    // Asks the scan to stop; Run returns soon after with Stopped.
    void Stop();
    // Stops, and ends the window with `code` once Run has returned.
    void EndAfter(int code);

private:
    class InputFilter;

    // Measures, a slice at a time, the names of the level read so far, for
    // the Name column: while the folder is still being read, on a thread
    // that would otherwise wait. Answers whether there were any.
    bool MeasureNamesRead();
    bool PrepareItems();
    // Measures the names of the rows just added (unless they were, ahead).
    void MeasureNewRows();
    bool AddSubfolders();
    bool AddFiles();
    // Records the files [first, end) of the listing's, in its order.
    void RecordFiles(std::size_t first, std::size_t end);
    // Records `child` as the next child of the folder, without a row;
    // `error`, when not 0, is what reading it failed with.
    ItemId Record(Item child, int error = 0);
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
    std::uint64_t m_levelTotal = 0;
    bool m_levelComplete = true;
    std::vector<int> m_reasons; // why the level is not complete
    std::chrono::steady_clock::time_point m_lastTurn;     // of the event loop
    std::chrono::steady_clock::time_point m_lastProgress; // its text shown
    std::chrono::steady_clock::time_point m_lastRepaint;  // of the rows
};

#endif
