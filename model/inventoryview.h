// What the window shows, made from the item store in one place: a row
// (its name, its size text, its kind, its size class and what its mark
// means), the line under the list, and which controls act. No GUI: the
// list, its tooltips, the line and the screen reader all draw these, and
// none of them reads back what another drew.
#ifndef VORLUND_MODEL_INVENTORYVIEW_H
#define VORLUND_MODEL_INVENTORYVIEW_H

#include "core/text/sizeclass.h"
#include "model/itemstore.h"
#include "model/levelscan.h"

#include <functional>
#include <string>

// How the file system's bytes and the system's failures become words a
// person reads (UTF-8): the window's conversions, which show undecodable
// bytes as escapes; plain copies in the tests.
struct Wording
{
    std::function<std::string(const std::string& bytes)> shown;
    std::function<std::string(int error)> reason;
};

// One row of the list.
struct RowView
{
    enum class Kind
    {
        Folder,
        File,
        Parent, // the ".." row
    };

    std::string name; // as shown
    // "4.77 MB", marked "~ " (an earlier count's) or "≥ " (less than the
    // whole); else "counting…", "not counted", "no access", "go back".
    std::string size;
    Kind kind = Kind::File;
    bool link = false;
    vorlund::Rgb colour{0, 0, 0};
    // The legend's label of its size class; empty where the row has no
    // figure to class ("counting…", "not counted", "no access").
    std::string sizeClass;
    // What its mark means ("from the count at Start, not yet confirmed",
    // "being counted", "could not be read: Permission denied"); for the
    // ".." row, where it leads ("back to Documents"). Empty for a plain
    // figure.
    std::string note;

    // What a screen reader says of it: "Photos, 2.00 GB", described
    // "folder, Folder 1GB - 10GB" and its note, or where ".." leads.
    std::string Spoken() const;
    std::string Description() const;
};

// The row of item `id`; of the ".." row heading the level of `level`.
RowView MakeRow(const ItemStore& items, ItemId id, const Wording& words);
RowView MakeParentRow(const ItemStore& items, ItemId level, const Wording& words);

// What the line under the list speaks of, when no scan runs.
struct LineSubject
{
    ItemId folder = -1;       // the level shown; -1 for none
    ItemId stoppedVisit = -1; // a visit below it given up
    // With no level shown: a Start's folder, as typed (the file system's
    // bytes), that was stopped or could not be opened.
    std::string startPath;
    enum class Start
    {
        None,
        Stopped,
        NotOpened,
    } start = Start::None;
};

// The line under the list: the path in front, which the window may shorten
// in the middle, and the tail after it, which it never shortens; its
// tooltip; and the name a screen reader gives the level's table
// ("Music, 2 items, 4.77 MB total"), empty where no level is shown.
struct LineView
{
    std::string path;
    std::string tail;
    std::string tip;
    std::string spoken;

    std::string Whole() const { return path + tail; }
};

LineView MakeLine(const ItemStore& items, const LineSubject& subject, const Wording& words);
// The line while the level of `folder` is scanned, as `progress` says.
LineView MakeProgressLine(const ItemStore& items, ItemId folder, const LevelProgress& progress,
                          const Wording& words);

// Which controls act, and how, while nothing is scanned (no activity) or
// as a scan does `doing`.
struct ControlsView
{
    bool startIsStop = false;  // Start's button reads "Stop" and stops
    bool fieldActs = true;     // the field, Browse and the hidden-files box
    bool listOpens = true;     // Enter and a double-click open a row
    bool listGoesBack = true;  // BackSpace, Alt+Up and ".." go back
    bool stopsFirst = false;   // what acts stops the scan first
};
ControlsView Controls();
ControlsView Controls(Activity doing);

// What a person calls the folder `id`: its own name, or for the starting
// folder the last name of its path (the root's whole path).
std::string FolderName(const ItemStore& items, ItemId id, const Wording& words);

#endif
