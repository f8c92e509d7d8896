#pragma once

// The hand-off of inflated row batches from the thread that inflates a
// large PNG to the one that reduces its rows.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace nerumbo::picture {

/// Buffers of decoded rows handed from the thread that fills them to the one
/// that uses them, a few in turn, so that the memory stays bounded whatever
/// the picture's size. One thread fills, one uses.
class RowBatches {
public:
    RowBatches(std::size_t count, std::size_t bytes);

    /// The filling side: the next buffer to fill, once the using side has
    /// let go of it; null when that side has stopped.
    std::uint8_t* toFill();
    /// The buffer from toFill() is full.
    void filled();
    /// No more buffers will come; `complete` false when filling failed.
    void finish(bool complete);

    /// The using side: the next full buffer, or null when no more come
    /// (check isComplete()).
    std::uint8_t* toUse();
    /// The buffer from toUse() may be filled again.
    void used();
    /// The using side wants no more buffers.
    void stop();
    /// Whether every buffer the filling side meant to fill was filled.
    bool isComplete();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::vector<std::uint8_t>> m_buffers;
    std::size_t m_filled = 0;
    std::size_t m_used = 0;
    bool m_finished = false;
    bool m_complete = false;
    bool m_stopped = false;
};

} // namespace nerumbo::picture
