// File-system bytes to the window's text and back.
#ifndef VORLUND_MAINWINDOW_DISKTEXT_H
#define VORLUND_MAINWINDOW_DISKTEXT_H

#include <wx/string.h>

#include <string>

// The text of file-system bytes, without loss: bytes that are not UTF-8
// become private-use characters that ToDisk turns back into those bytes.
wxString FromDisk(const std::string& bytes);
std::string ToDisk(const wxString& text);

// What the user reads: undecodable bytes shown as "\xNN" escapes.
wxString Displayable(const wxString& text);

#endif
