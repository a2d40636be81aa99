// The fixture of the tests of a scan held up by the walk (a seam of the
// walk's: every folder read waits as the test says).
#ifndef VORLUND_TESTS_LIVESCANFIXTURE_H
#define VORLUND_TESTS_LIVESCANFIXTURE_H

#include "inventoryfixture.h"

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
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (vorlund::FolderScan::RunningThreads() > 0 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(vorlund::FolderScan::RunningThreads(), 0);
        vorlund::testhooks::afterFolderRead = nullptr;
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
};

#endif
