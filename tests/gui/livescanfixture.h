// The fixture of the tests of a scan held up by the walk (a seam of the
// walk's: every folder read waits at a gate the test opens).
#ifndef VORLUND_TESTS_LIVESCANFIXTURE_H
#define VORLUND_TESTS_LIVESCANFIXTURE_H

#include "inventoryfixture.h"

#include <condition_variable>
#include <mutex>

// A scan held up by the walk: the window's events go on, progress shows,
// and Stop, Escape, Quit and closing act at once, whatever the walk does.
class LiveScanTest : public InventoryTest
{
protected:
    using Clock = std::chrono::steady_clock;

    void SetUp() override
    {
        InventoryTest::SetUp();
        for (int i = 0; i < 12; ++i)
            m_tree.File("top/d" + std::to_string(i) + "/f", 1000);
        m_tree.File("top/file", 5);
        m_top = m_tree.Path("top");
    }

    void TearDown() override
    {
        NormalWalk();
        InventoryTest::TearDown();
    }

    // Lets the walks left behind by a stop end, then takes the seam away:
    // it may not change while a walk runs.
    void NormalWalk()
    {
        m_gate->Open();
        ASSERT_TRUE(vorlund::FolderScan::WaitForThreads(0, std::chrono::seconds(10)));
        vorlund::testhooks::afterFolderRead = nullptr;
        vorlund::testhooks::beforeListing = nullptr;
        m_gate = std::make_shared<Gate>();
    }

    // A gate that the walk's folder reads wait at: each read passes once
    // the test has let one more through (Let), or all of them (Open).
    // Bounded, so that a test that never opens it fails instead of hanging.
    class Gate
    {
    public:
        void Pass()
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_waiting;
            m_changed.wait_for(lock, std::chrono::seconds(20),
                               [this] { return m_open || m_passes > 0; });
            --m_waiting;
            if (!m_open && m_passes > 0)
                --m_passes;
        }
        void Let(long reads)
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_passes += reads;
            m_changed.notify_all();
        }
        void Open()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
            m_changed.notify_all();
        }
        // How many reads wait at the gate now: a walk is inside a folder.
        long Waiting()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_waiting;
        }

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        long m_passes = 0;
        long m_waiting = 0;
        bool m_open = false;
    };

    // Every folder read by a walk waits at the gate (m_gate) until the
    // test lets it through; one never let through is a read that does not
    // come back, until the test ends.
    void GatedWalk()
    {
        auto gate = m_gate;
        vorlund::testhooks::afterFolderRead = [gate](int) { gate->Pass(); };
    }

    // Every listing of a level's folder waits at the gate too, as on a
    // share slow to answer.
    void GatedListing()
    {
        auto gate = m_gate;
        vorlund::testhooks::beforeListing = [gate](const std::string&) { gate->Pass(); };
    }

    // Runs `act` once, at the first turn of the window's loop at which
    // `ready` answers true (looked at every few milliseconds of the loop).
    class When : public wxTimer
    {
    public:
        When(std::function<bool()> ready, std::function<void()> act)
            : m_ready(std::move(ready)), m_act(std::move(act))
        {
            Start(2);
        }
        bool Done() const { return m_done; }
        void Notify() override
        {
            if (m_done || !m_ready())
                return;
            m_done = true;
            Stop();
            m_act();
        }

    private:
        std::function<bool()> m_ready;
        std::function<void()> m_act;
        bool m_done = false;
    };

    // Calls `turn` at every turn of the window's loop (every few
    // milliseconds of it).
    class EveryTurn : public wxTimer
    {
    public:
        explicit EveryTurn(std::function<void()> turn) : m_turn(std::move(turn)) { Start(1); }
        void Notify() override { m_turn(); }

    private:
        std::function<void()> m_turn;
    };

    // A walk is held inside a folder at the gate, during a scan.
    std::function<bool()> WalkHeld()
    {
        return [this] { return m_window->Scanning() && m_gate->Waiting() > 0; };
    }

    void PressEscape()
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(key);
    }

    wxString StartLabel() const { return m_window->FindWindow(ID_BUTTON)->GetLabel(); }

    std::string m_top;
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

#endif
