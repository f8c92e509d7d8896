/*
 * Runs a ring of buffers on two growing counters under one mutex: m_filled - m_used buffers are
 * full, each side works on its buffer outside the lock, and each change wakes the waiting thread.
 */
#include "RowBatches.h"

namespace nerumbo::picture {

RowBatches::RowBatches(std::size_t count, std::size_t bytes)
    : m_buffers(count, std::vector<std::uint8_t>(bytes))
{
}

std::uint8_t* RowBatches::toFill()
{
    std::unique_lock lock(m_mutex);
    // With 3 buffers, 5 filled and 2 used, the ring is full; one used() lets buffer 5 % 3 = 2 be
    // filled again.
    m_changed.wait(lock, [this] { return m_stopped || m_filled - m_used < m_buffers.size(); });
    return m_stopped ? nullptr : m_buffers[m_filled % m_buffers.size()].data();
}

void RowBatches::filled()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_filled;
    }
    m_changed.notify_all();
}

void RowBatches::finish(bool complete)
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
        m_complete = complete;
    }
    m_changed.notify_all();
}

std::uint8_t* RowBatches::toUse()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_finished || m_used < m_filled; });
    // Batches filled before finish() are still handed out; null comes once m_used has caught up.
    return m_used < m_filled ? m_buffers[m_used % m_buffers.size()].data() : nullptr;
}

void RowBatches::used()
{
    {
        const std::lock_guard lock(m_mutex);
        ++m_used;
    }
    m_changed.notify_all();
}

void RowBatches::stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopped = true;
    }
    m_changed.notify_all();
}

bool RowBatches::isComplete()
{
    const std::lock_guard lock(m_mutex);
    return m_finished && m_complete;
}

} // namespace nerumbo::picture
