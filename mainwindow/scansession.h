// The main window's scan session: one scan of a folder level from its
// start to its outcome, while the window's events go on. Private to the
// main window's sources.
#ifndef VORLUND_MAINWINDOW_SCANSESSION_H
#define VORLUND_MAINWINDOW_SCANSESSION_H

#include "mainwindow/mainwindow.h"
#include "model/levelscan.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class wxEventLoopBase;
class wxEventLoopActivator;

// Runs the scan of one level (LevelScan, which decides what goes to the
// store) and draws each of its steps: the level shown once it is to be
// (the list, the field and the line changing together), the rows added to
// a level shown as they come, the figures replaced, the progress line.
// Every name is measured for the Name column before its row is painted:
// while the folder is still being read, as the listing hands the names
// on, or else as its row is added. In between, every few milliseconds, the
// window's events are handled, so that it paints, moves and shows the
// progress, and what the model says acts (ControlsView) acts.
//
// Start's button reads "Stop" for the session's life. Its end restores the
// controls and, when Quit or closing came during the scan, ends the window.
// Made where no event loop runs (a handler called directly), it runs the
// window's events in a loop of its own: on Windows, yielding outside any
// loop dispatches nothing.
class MainWindow::ScanSession
{
public:
    // Begins the level of the folder `folderId` of the store and starts
    // reading it. The starting folder's level is shown at once, empty;
    // another's when the scan says (LevelStep::showLevel).
    ScanSession(MainWindow& window, ItemId folderId);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

    // Runs the scan to its outcome (LevelScan::Outcome), every row it
    // added in the list where its level is shown, its name measured.
    ScanOutcome Run();
    int Error() const { return m_scan.Error(); }
    // What the scan is doing: which controls act.
    Activity Doing() const { return m_scan.Doing(); }
    // Whether the level was shown while it was counted.
    bool Shown() const { return m_scan.Shown(); }

    // Asks the scan to stop; Run returns soon after.
    void Stop();
    // Stops, and ends the window with `code` once Run has returned.
    void EndAfter(int code);
    // Stops, and does `then` once Run has returned and the window's
    // handler that ran the scan has too.
    void StopThen(std::function<void()> then);

private:
    class InputFilter;

    // Draws what the step `step` changed.
    void Draw(const LevelStep& step);
    // Shows the level, whole as it stands: the list, the field and the
    // line at once.
    void ShowLevel();
    void AddRows(const LevelStep& step);
    void RefreshChanged(const LevelStep& step);
    // Measures, a slice at a time, the names of the level read so far, for
    // the Name column: while the folder is still being read, on a thread
    // that would otherwise wait. Answers whether there were any.
    bool MeasureNamesRead();
    bool PrepareItems();
    // Measures the names of the rows just added (unless they were, ahead).
    void MeasureNewRows();
    // Between slices of work: handles the window's events when they are
    // due; answers false once the scan is stopped.
    bool Breathe();
    void TurnEventLoop();
    void ShowProgress();
    // Fits the Name column to the rows so far and repaints the list, at
    // most so often.
    void RepaintIfDue();

    MainWindow& m_window;
    const ItemId m_folderId;
    LevelScan m_scan;
    std::unique_ptr<InputFilter> m_filter;
    std::unique_ptr<wxEventLoopBase> m_ownLoop;
    std::unique_ptr<wxEventLoopActivator> m_activator;

    std::vector<const char*> m_namesRead; // taken from the scan
    std::size_t m_namesMeasured = 0;      // of m_namesRead
    std::size_t m_namesSeen = 0;          // taken in all
    int m_endCode = 0; // the modal code to end with, once stopped
    std::size_t m_wholeShown = 0; // subfolders whole, as the line last said
    std::function<void()> m_then; // to do once the session has ended
    std::chrono::steady_clock::time_point m_began;
    std::chrono::steady_clock::time_point m_lastTurn;     // of the event loop
    std::chrono::steady_clock::time_point m_lastProgress; // its text shown
    std::chrono::steady_clock::time_point m_lastRepaint;  // of the rows
};

#endif
