// What the program asks of the desktop it runs on, one file per toolkit.
#ifndef VORLUND_APP_DESKTOP_H
#define VORLUND_APP_DESKTOP_H

// Turns the toolkit's list of recently used files off for this process,
// so that choosing a folder records nothing on disk. Call once the toolkit
// is up, before any window.
void KeepNoRecentFiles();

#endif
