#pragma once

#include "PictureLoader.h"

#include <QSemaphore>
#include <QThreadPool>

#include <memory>

// Holds the picture thread until released (at the latest when it goes), so
// that the loads asked for meanwhile are certain to wait behind it.
class WorkerHold {
public:
    WorkerHold()
    {
        auto started = std::make_shared<QSemaphore>();
        nerumbo::PictureLoader::Worker().start([started, gate = m_gate] {
            started->release();
            gate->acquire();
        });
        started->acquire();
    }
    ~WorkerHold() { release(); }
    WorkerHold(const WorkerHold&) = delete;
    WorkerHold& operator=(const WorkerHold&) = delete;

    void release()
    {
        if (!m_released)
            m_gate->release();
        m_released = true;
    }

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};
