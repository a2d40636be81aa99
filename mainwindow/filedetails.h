// File Details: a file's path and its size in bytes, as the store knows
// them at once, and what the disk is asked for on another thread (what the
// file takes on it, a link's target), shown as it comes. The box opens and
// closes at once whatever the disk does, and the window goes on meanwhile.
#ifndef VORLUND_MAINWINDOW_FILEDETAILS_H
#define VORLUND_MAINWINDOW_FILEDETAILS_H

#include "core/walk/filefacts.h"
#include "mainwindow/disktext.h"
#include "model/itemstore.h"

#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <vector>

class wxStaticText;
class wxWindow;

class FileDetails
{
public:
    // The details of the file `item` at `path`, whose reading failed with
    // `error` where it did; its text laid out for the screen of `window`.
    // What the disk is asked for, it is asked at once.
    FileDetails(wxWindow& window, const DiskText& path, const Item& item, int error);

    // The text as it stands: the path, wrapped (and shortened in the
    // middle where the screen is too short for it), then each fact on a
    // line of its own after "\r\n"; what the disk has not answered yet
    // says so.
    const wxString& Text() const { return m_text; }
    // The font the text is laid out in, larger and bold, as a message
    // box shows its words.
    const wxFont& Font() const { return m_font; }
    // Whether the text is whole: the disk answered, or was asked nothing.
    bool Complete() const { return !m_asked || m_taken; }
    // Takes in the disk's answer where it came since; answers whether the
    // text changed.
    bool Update();
    // Waits for the answer at most `timeout` (a quick disk's, so that the
    // box shows it from its first frame), and takes it in.
    void WaitForAnswer(std::chrono::milliseconds timeout);

private:
    void Compose();

    wxWindow& m_window;
    wxFont m_font;
    DiskText m_path;
    std::vector<wxString> m_known; // the lines the store knows
    bool m_link = false;
    std::unique_ptr<vorlund::FileFactsAsked> m_asked;
    bool m_taken = false;
    wxString m_text;
};

// The box: an information icon, the text, OK. It takes in what the disk
// answers while it is open.
class FileDetailsBox : public wxDialog
{
public:
    FileDetailsBox(wxWindow* parent, FileDetails& details);
    // The text shown now.
    wxString Shown() const;

private:
    void OnTick(wxTimerEvent& event);

    FileDetails& m_details;
    wxStaticText* m_text;
    wxTimer m_timer;
};

#endif
