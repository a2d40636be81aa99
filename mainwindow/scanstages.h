// Where a scan's time goes: the stages timed into MainWindow::s_scanStages
// when it is set (by the benchmarks). Private to the main window's sources.
#ifndef VORLUND_MAINWINDOW_SCANSTAGES_H
#define VORLUND_MAINWINDOW_SCANSTAGES_H

#include "mainwindow/mainwindow.h"

#include <chrono>

// Adds the time of its scope to one stage of MainWindow::s_scanStages, when
// that is set.
class StageClock
{
public:
    explicit StageClock(double ScanStages::*stage) : m_stage(stage)
    {
        if (MainWindow::s_scanStages)
            m_start = std::chrono::steady_clock::now();
    }
    ~StageClock()
    {
        if (MainWindow::s_scanStages)
            MainWindow::s_scanStages->*m_stage +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start)
                    .count();
    }
    StageClock(const StageClock&) = delete;
    StageClock& operator=(const StageClock&) = delete;

private:
    double ScanStages::*m_stage;
    std::chrono::steady_clock::time_point m_start;
};

#endif
