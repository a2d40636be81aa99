// The main window's scan session: one scan of a folder level from its
// start to its end, while the window's events go on. Private to the main
// window's sources.
#ifndef VORLUND_MAINWINDOW_SCANSESSION_H
#define VORLUND_MAINWINDOW_SCANSESSION_H

#include "mainwindow/mainwindow.h"

#include <memory>
#include <string>

class wxEventLoopBase;
class wxEventLoopActivator;

// The scan itself, Start's button reading "Stop", and the filter on the
// user's input. Its end restores the button and, when Quit or closing came
// during the scan, ends the window. Made where no event loop runs (a
// handler called directly), it runs the window's events in a loop of its
// own: on Windows, yielding outside any loop dispatches nothing.
class MainWindow::ScanSession
{
public:
    ScanSession(MainWindow& window, std::string path, bool withHidden);
    ~ScanSession();
    ScanSession(const ScanSession&) = delete;
    ScanSession& operator=(const ScanSession&) = delete;

private:
    MainWindow& m_window;
    std::unique_ptr<ScanInputFilter> m_filter;
    std::unique_ptr<wxEventLoopBase> m_ownLoop;
    std::unique_ptr<wxEventLoopActivator> m_activator;
};

#endif
