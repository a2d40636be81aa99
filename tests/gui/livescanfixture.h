// The fixture of the tests of a scan held up by the walk (a seam of the
// walk's: every folder read waits as the test says).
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
        m_release->store(true);
        m_gate->Open();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (vorlund::FolderScan::RunningThreads() > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(vorlund::FolderScan::RunningThreads(), 0);
        vorlund::testhooks::afterFolderRead = nullptr;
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
            m_changed.wait_for(lock, std::chrono::seconds(20),
                               [this] { return m_open || m_passes > 0; });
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

    private:
        std::mutex m_mutex;
        std::condition_variable m_changed;
        long m_passes = 0;
        bool m_open = false;
    };

    // Every folder read by a walk waits at the gate (m_gate) until the
    // test lets it through.
    void GatedWalk()
    {
        auto gate = m_gate;
        vorlund::testhooks::afterFolderRead = [gate](int) { gate->Pass(); };
    }

    // Every folder read by a walk takes `each` longer; with `stuck`, the
    // first one waits until the test ends, as in a system call that does
    // not return.
    void SlowWalk(std::chrono::milliseconds each, bool stuck = false)
    {
        auto release = m_release;
        vorlund::testhooks::afterFolderRead = [each, stuck, release](int) {
            std::this_thread::sleep_for(each);
            // Bounded, so that a test that never stops the scan fails
            // instead of hanging.
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (stuck && !release->load() && Clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }

    // Calls `tick` every 20 ms of the window's own loop, with the number
    // of the tick, from 1 on.
    class Ticker : public wxTimer
    {
    public:
        explicit Ticker(std::function<void(int)> tick) : m_tick(std::move(tick))
        {
            Start(20);
        }
        void Notify() override { m_tick(++m_count); }

    private:
        std::function<void(int)> m_tick;
        int m_count = 0;
    };

    void PressEscape()
    {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_ESCAPE;
        key.SetEventObject(m_window);
        m_window->GetEventHandler()->ProcessEvent(key);
    }

    wxString StartLabel() const { return m_window->FindWindow(ID_BUTTON)->GetLabel(); }

    std::string m_top;
    std::shared_ptr<std::atomic<bool>> m_release = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<Gate> m_gate = std::make_shared<Gate>();
};

#endif
