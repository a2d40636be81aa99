// What the window shows, made from the item store.
#include "model/inventoryview.h"

#include "core/text/pathtext.h"

#include <cstdio>

namespace
{

const char kAtLeast[] = "\xE2\x89\xA5 "; // "≥ "
const char kEllipsis[] = "\xE2\x80\xA6";  // "…"

std::string Number(unsigned long long value)
{
    return std::to_string(value);
}

// "4.77 MB": the bytes counted so far, as a folder's figure reads.
std::string SoFar(std::uint64_t bytes)
{
    std::string text = vorlund::FolderSizeClass(bytes).text;
    const std::size_t digits = text.find_first_not_of(' ');
    return digits == std::string::npos ? text : text.substr(digits);
}

std::string Joined(const std::string& first, const std::string& second)
{
    return first.empty() ? second : second.empty() ? first : first + ", " + second;
}

// What an earlier count's figure is: whose count found it.
std::string EarlierNote(const ItemStore& items, ItemId id, const Wording& words)
{
    ItemStore::Known known;
    if (!items.KnownFolder(id, known))
        return "from an earlier count, not yet confirmed";
    return (known.countedFor == 0 ? std::string("from the count at Start")
                                  : "from the count of " + FolderName(items, known.countedFor, words)) +
           ", not yet confirmed";
}

std::string Reason(const ItemStore& items, ItemId id, const Wording& words)
{
    const int error = items.ErrorOf(id);
    return error != 0 && words.reason ? ": " + words.reason(error) : std::string();
}

// What a row's figure leaves out, where it is less than the whole.
std::string ShortNote(const ItemStore& items, ItemId id, const Item& item, const Wording& words)
{
    if (item.noAccess)
        return (item.isFolder ? "could not be opened" : "its size could not be read") +
               Reason(items, id, words);
    std::string note;
    if (!item.complete)
        note = "could not be read in full" + Reason(items, id, words);
    if (item.countedShort)
        note = Joined(note, "not counted in full: a count below it was stopped");
    return note;
}

// ": 12 items, 5.16 GB total", for a person: "12 items, 5.16 GB total".
std::string Spoken(std::string tail)
{
    const std::size_t start = tail.find_first_not_of(": ");
    tail = start == std::string::npos ? std::string() : tail.substr(start);
    for (std::size_t twice; (twice = tail.find("  ")) != std::string::npos;)
        tail.erase(twice, 1);
    return tail;
}

std::string LineTip(const LineView& line, const LevelFigures& figures, bool unconfirmed,
                    const Wording& words)
{
    std::string tip = line.Whole();
    if (figures.hiddenLeftOut > 0)
        tip += "\n\nHidden entries are not listed or counted here. Tick \xE2\x80\x9CInclude "
               "hidden files\xE2\x80\x9D and press Start to count them.";
    if (!figures.complete)
    {
        tip += "\n\n\xE2\x89\xA5: the folder could not be read in full; its size is what "
               "could be read.\nno access: the folder could not be opened, or the file's "
               "size could not be read.";
        std::string why;
        for (const int error : figures.reasons)
            why += (why.empty() ? "" : "; ") + (words.reason ? words.reason(error) : std::string());
        if (!why.empty())
            tip += "\nWhy: " + why;
    }
    if (unconfirmed)
        tip += std::string("\n\n~: the figure an earlier count found, not yet confirmed by a "
                           "count of this folder.") +
               (figures.notCounted > 0 ? "\nnot counted: the count was stopped before it." : "") +
               "\nOpen the folder again to count it.";
    if (figures.countedShort > 0)
        tip += "\n\n\xE2\x89\xA5 with a figure that was counted: a count below the folder "
               "was stopped before it was whole; its size is what was counted.\nOpen it again "
               "to count it.";
    return tip;
}

} // namespace

std::string RowView::Spoken() const
{
    return name + ", " + size;
}

std::string RowView::Description() const
{
    if (kind == Kind::Parent)
        return note;
    const char* what = kind == Kind::Folder ? (link ? "link to a folder" : "folder")
                                            : (link ? "link" : "file");
    return Joined(Joined(what, sizeClass), note);
}

RowView MakeRow(const ItemStore& items, ItemId id, const Wording& words)
{
    RowView view;
    const Item* item = items.Find(id);
    if (!item)
        return view;
    view.name = words.shown ? words.shown(item->name.Bytes()) : item->name.Bytes();
    view.kind = item->isFolder ? RowView::Kind::Folder : RowView::Kind::File;
    view.link = item->isLink;
    const vorlund::SizeClass sizeClass = item->isFolder ? vorlund::FolderSizeClass(item->size)
                                                        : vorlund::FileSizeClass(item->size);
    view.colour = sizeClass.colour;
    switch (item->figure)
    {
    case Figure::Counting:
        view.size = std::string("counting") + kEllipsis;
        view.note = "being counted";
        return view;
    case Figure::NotCounted:
        view.size = "not counted";
        view.note = "its count was stopped before it";
        return view;
    case Figure::Fresh:
    case Figure::Earlier:
        break;
    }
    // An earlier count's figure, shown until its own count confirms it, is
    // marked so.
    const bool earlier = item->figure == Figure::Earlier;
    const std::string mark = earlier ? "~ " : "";
    if (earlier)
        view.note = EarlierNote(items, id, words);
    view.note = Joined(view.note, ShortNote(items, id, *item, words));
    if (item->noAccess)
    {
        view.size = mark + "no access";
        return view;
    }
    // At least this much: what could be read, or counted, of a total that
    // is not whole.
    view.size = mark + (item->LowerBound() ? kAtLeast : "") + sizeClass.text;
    view.sizeClass = sizeClass.label;
    return view;
}

RowView MakeParentRow(const ItemStore& items, ItemId level, const Wording& words)
{
    RowView view;
    view.name = "..";
    view.size = "go back";
    view.kind = RowView::Kind::Parent;
    view.colour = vorlund::Rgb{128, 0, 0};
    const Item* folder = items.Find(level);
    if (folder && folder->parentId != level)
        view.note = "back to " + FolderName(items, folder->parentId, words);
    return view;
}

std::string FolderName(const ItemStore& items, ItemId id, const Wording& words)
{
    const auto shown = [&words](const std::string& bytes) {
        return words.shown ? words.shown(bytes) : bytes;
    };
    const Item* item = items.Find(id);
    if (item && item->parentId != id)
        return shown(item->name.Bytes());
    const std::string path = shown(items.PathOf(id));
    const std::size_t last = path.find_last_of(vorlund::kPathSeparator);
    return last == std::string::npos || last + 1 == path.size() ? path : path.substr(last + 1);
}

LineView MakeLine(const ItemStore& items, const LineSubject& subject, const Wording& words)
{
    LineView line;
    const auto shown = [&words](const std::string& bytes) {
        return words.shown ? words.shown(bytes) : bytes;
    };
    const Item* folder = items.Find(subject.folder);
    if (!folder)
    {
        if (subject.start == LineSubject::Start::None)
            return line;
        line.path = shown(subject.startPath);
        line.tail = subject.start == LineSubject::Start::Stopped ? ": scan stopped"
                                                                 : ": could not be opened";
        line.tip = line.Whole();
        return line;
    }
    const LevelFigures figures = items.Figures(subject.folder);
    const bool unconfirmed = folder->level == Level::Unconfirmed;
    line.path = shown(items.PathOf(subject.folder));
    line.tail = vorlund::SummaryTail(folder->children.size(), figures.total, figures.LowerBound());
    line.spoken = FolderName(items, subject.folder, words) + ", " + Spoken(line.tail);
    if (!figures.complete)
        line.tail += " (some folders could not be read)";
    // A level shown from earlier figures and stopped before they were all
    // confirmed says so; a level above one says a count below it stopped.
    if (unconfirmed)
        line.tail += figures.earlier > 0 ? " (count stopped: ~ marks earlier figures)"
                                         : " (count stopped)";
    if (figures.countedShort > 0)
        line.tail += " (a count below was stopped)";
    // Hidden entries left out are never silent: a folder whose space is all
    // in hidden entries would otherwise read as empty.
    if (figures.hiddenLeftOut > 0)
        line.tail += " (" + Number(figures.hiddenLeftOut) +
                     (figures.hiddenLeftOut == 1 ? " hidden item not listed)"
                                                 : " hidden items not listed)");
    if (items.Find(subject.stoppedVisit))
        line.tail += " (visit to " + FolderName(items, subject.stoppedVisit, words) + " stopped)";
    line.tip = LineTip(line, figures, unconfirmed, words);
    return line;
}

LineView MakeProgressLine(const ItemStore& items, ItemId folder, const LevelProgress& progress,
                          const Wording& words)
{
    LineView line;
    const std::string path = words.shown ? words.shown(items.PathOf(folder)) : items.PathOf(folder);
    const std::string counted = Number(progress.items) + " items, " + SoFar(progress.bytes) + " so far";
    if (progress.activity == Activity::Opening)
    {
        // The level above stays shown meanwhile: the line says which
        // folder is being opened.
        line.path = "Opening " + path;
        line.tail = progress.items > 0 ? ": " + Number(progress.items) + " items read" : kEllipsis;
    }
    else if (!progress.listed)
    {
        line.path = path;
        line.tail = ": reading, " + counted;
    }
    else if (progress.whole < progress.subfolders || progress.activity == Activity::Recounting)
    {
        // How many subfolders are whole, moving as each is; a folder is
        // named only while it is the one being read.
        std::string doing =
            progress.activity == Activity::Recounting ? "re-counting" : "counting";
        if (!progress.reading.empty())
            doing += " " + (words.shown ? words.shown(progress.reading) : progress.reading);
        line.path = path;
        line.tail = ": " + doing + ", ";
        if (progress.subfolders > 0) // a level of files alone has no folder to be whole
            line.tail += Number(progress.whole) + " of " + Number(progress.subfolders) +
                         " folders whole, ";
        line.tail += counted;
    }
    else
    {
        line.path = path;
        line.tail = ": listing " + Number(progress.rows) + " items, " + SoFar(progress.bytes);
    }
    line.tip = line.Whole();
    if (progress.activity != Activity::Opening)
    {
        // What the rows shown come to so far, and that they are counted.
        const LevelFigures figures = items.Figures(folder);
        line.spoken = FolderName(items, folder, words) + ", " +
                      Spoken(vorlund::SummaryTail(progress.rows, figures.total,
                                                  figures.LowerBound())) +
                      (progress.activity == Activity::Recounting ? ", being counted again"
                                                                 : ", being counted");
    }
    return line;
}

ControlsView Controls()
{
    return ControlsView();
}

ControlsView Controls(Activity doing)
{
    ControlsView controls;
    controls.startIsStop = true;
    controls.stopsFirst = true;
    switch (doing)
    {
    case Activity::Starting:
        // Nothing but Stop acts: a stopped Start shows nothing, and what it
        // counts is the folder the field names, with the box as it is.
        controls.fieldActs = controls.listOpens = controls.listGoesBack = false;
        controls.stopsFirst = false;
        break;
    case Activity::Counting:
        // Rows as their totals come: only the way back acts.
        controls.listOpens = false;
        break;
    case Activity::Opening:
    case Activity::Recounting:
        break;
    }
    return controls;
}
