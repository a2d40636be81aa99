// File Details: its text, and its box.
#include "mainwindow/filedetails.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include <algorithm>

namespace
{

// How often the open box looks for the disk's answer.
const int kTickMs = 50;

// `text` in lines no wider than `width` pixels in `dc`'s font, broken after
// a separator where one fits, else between characters: a path of long
// names makes a box no wider than the screen. Each line's end is found by
// halving, a few layouts a line however long the text.
std::vector<wxString> Wrapped(const wxString& text, wxDC& dc, int width)
{
    std::vector<wxString> lines;
    for (size_t start = 0; start < text.length();)
    {
        size_t fits = 1, tooLong = text.length() - start + 1;
        while (tooLong - fits > 1)
        {
            const size_t middle = (fits + tooLong) / 2;
            (dc.GetTextExtent(text.substr(start, middle)).x <= width ? fits : tooLong) = middle;
        }
        if (start + fits < text.length())
        {
            const size_t cut = text.substr(start, fits).find_last_of(wxT("/\\"));
            if (cut != wxString::npos && cut > 0)
                fits = cut + 1;
        }
        lines.push_back(text.substr(start, fits));
        start += fits;
    }
    return lines;
}

// `text` with its middle left out for "\u2026", `keep` characters kept.
wxString MiddleLeftOut(const wxString& text, size_t keep)
{
    return text.substr(0, keep / 2) + wxT("\u2026") + text.substr(text.length() - (keep - keep / 2));
}

// `text` wrapped into at most `most` lines of `width` pixels: shortened in
// the middle as far as it has to be.
std::vector<wxString> WrappedWithin(const wxString& text, wxDC& dc, int width, size_t most)
{
    std::vector<wxString> lines = Wrapped(text, dc, width);
    size_t keep = text.length();
    while (lines.size() > most && keep > 2)
    {
        keep = std::min(keep - 1, keep * most / lines.size() * 9 / 10);
        lines = Wrapped(MiddleLeftOut(text, keep), dc, width);
    }
    return lines;
}

wxString Bytes(std::uint64_t bytes)
{
    return wxString::Format(wxT("%llu"), static_cast<unsigned long long>(bytes)) + wxT(" bytes");
}

} // namespace

FileDetails::FileDetails(wxWindow& window, const DiskText& path, const Item& item, int error)
    : m_window(window), m_path(path), m_link(item.isLink)
{
    // The box shows its text in a bold, larger font than the window's.
    m_font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    m_font.SetFractionalPointSize(m_font.GetFractionalPointSize() * 1.2);
    if (item.noAccess)
        m_known.push_back(wxT("Size: could not be read (") + ReasonText(error) + wxT(")"));
    else
        m_known.push_back(wxT("Size: ") + Bytes(item.size));
    // What it takes on the disk is asked of a file that was sized; a
    // link's target, of a link.
    if (m_link || !item.noAccess)
        m_asked = std::make_unique<vorlund::FileFactsAsked>(path.Bytes(), item.size, m_link);
    Compose();
}

bool FileDetails::Update()
{
    if (Complete() || !m_asked->Answered())
        return false;
    m_taken = true;
    Compose();
    return true;
}

void FileDetails::WaitForAnswer(std::chrono::milliseconds timeout)
{
    if (!Complete() && m_asked->WaitFor(timeout))
        Update();
}

// The box stays within the screen: a long path is wrapped, and one too
// long for the screen's height is shortened in the middle, so that the
// size and OK stay in view.
void FileDetails::Compose()
{
    std::vector<wxString> rest = m_known; // the lines after the path
    const wxString asking = wxT("asking the disk\u2026");
    if (m_asked && !m_taken)
        rest.push_back((m_link ? wxT("Link to: ") : wxT("On disk: ")) + asking);
    else if (m_taken && m_link && !m_asked->Facts().linkTarget.empty())
        rest.push_back(wxT("Link to: ") + Displayable(FromDisk(m_asked->Facts().linkTarget)));
    else if (m_taken && m_asked->Facts().takesOther)
        rest.push_back(wxT("On disk: ") + Bytes(m_asked->Facts().onDisk));

    wxClientDC dc(&m_window);
    dc.SetFont(m_font);
    const wxRect screen = wxDisplay(&m_window).GetClientArea();
    const int width = std::max(m_window.FromDIP(200), screen.width / 2);
    // Lines of text the screen holds beside the box's title, icon, button
    // and margins.
    const int lineHeight = std::max(1, dc.GetTextExtent(wxT("Ag")).y);
    const size_t lines =
        static_cast<size_t>(std::max(3, (screen.height - m_window.FromDIP(220)) / lineHeight));
    m_text.clear();
    for (const wxString& line : WrappedWithin(wxT("File: ") + Displayable(m_path), dc, width,
                                              lines > rest.size() * 2 ? lines - rest.size() * 2 : 1))
        m_text += (m_text.empty() ? wxT("") : wxT("\n")) + line;
    for (const wxString& line : rest)
    {
        m_text += wxT("\r\n");
        const std::vector<wxString> parts = WrappedWithin(line, dc, width, 2);
        for (size_t i = 0; i < parts.size(); ++i)
            m_text += (i > 0 ? wxT("\n") : wxT("")) + parts[i];
    }
}

FileDetailsBox::FileDetailsBox(wxWindow* parent, FileDetails& details)
    : wxDialog(parent, wxID_ANY, wxT("File Details")), m_details(details), m_timer(this)
{
    wxBoxSizer* content = new wxBoxSizer(wxHORIZONTAL);
    content->Add(new wxStaticBitmap(this, wxID_ANY,
                                    wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MESSAGE_BOX)),
                 0, wxALL, FromDIP(10));
    m_text = new wxStaticText(this, wxID_ANY, wxString());
    m_text->SetFont(details.Font());
    m_text->SetLabelText(details.Text());
    content->Add(m_text, 1, wxALL | wxALIGN_CENTER_VERTICAL, FromDIP(10));
    wxBoxSizer* box = new wxBoxSizer(wxVERTICAL);
    box->Add(content, 1, wxEXPAND);
    box->Add(CreateStdDialogButtonSizer(wxOK), 0, wxEXPAND | wxALL, FromDIP(10));
    SetSizerAndFit(box);
    if (wxWindow* ok = FindWindow(wxID_OK))
        ok->SetFocus();
    CentreOnParent();
    Bind(wxEVT_TIMER, &FileDetailsBox::OnTick, this);
    if (!details.Complete())
        m_timer.Start(kTickMs);
}

wxString FileDetailsBox::Shown() const
{
    return m_text->GetLabelText();
}

void FileDetailsBox::OnTick(wxTimerEvent& WXUNUSED(event))
{
    if (!m_details.Update())
        return;
    m_text->SetLabelText(m_details.Text());
    GetSizer()->SetSizeHints(this);
    Layout();
    if (m_details.Complete())
        m_timer.Stop();
}
