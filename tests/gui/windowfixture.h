// A MainWindow created for one test and deleted after it.
#ifndef VORLUND_TESTS_WINDOWFIXTURE_H
#define VORLUND_TESTS_WINDOWFIXTURE_H

#include "mainwindow/listctrl/inventorylistctrl.h"
#include "mainwindow/mainwindow.h"

#include <gtest/gtest.h>

#include <wx/filepicker.h>
#include <wx/panel.h>
#include <wx/window.h>

#include <functional>
#include <string>
#include <vector>

class WindowFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_window = new MainWindow(NULL, ID_MAINWINDOW, wxT("Vorlund test"),
                                  wxDefaultPosition, wxSize(640, 480),
                                  wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU |
                                      wxCLOSE_BOX | wxMAXIMIZE_BOX |
                                      wxMINIMIZE_BOX | wxTAB_TRAVERSAL);
    }

    void TearDown() override { delete m_window; }

    // The window's direct children and the side panel's, in creation order.
    std::vector<wxWindow*> Controls() const
    {
        std::vector<wxWindow*> controls;
        for (wxWindow* child : m_window->GetChildren())
        {
            controls.push_back(child);
            if (child == m_window->SidePanel())
                for (wxWindow* inner : child->GetChildren())
                    controls.push_back(inner);
        }
        return controls;
    }

    // Puts `path` (UTF-8) into the picker and presses Start, as a click
    // would; returns once the scan has ended.
    void StartAt(const std::string& path)
    {
        m_window->DirPicker()->SetPath(wxString::FromUTF8(path));
        wxWindow* button = m_window->FindWindow(ID_BUTTON);
        wxCommandEvent click(wxEVT_BUTTON, ID_BUTTON);
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }

    // Runs the window modally; `during` is called from inside the loop.
    int RunModal(std::function<void()> during)
    {
        m_window->CallAfter(during);
        return m_window->ShowModal();
    }

    MainWindow* m_window = nullptr;
};

#endif
