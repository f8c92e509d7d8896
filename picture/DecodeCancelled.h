#pragma once

#include <exception>
#include <stop_token>

namespace nerumbo {

/// Thrown by a picture decode whose caller asked it to stop (a window that
/// closed, a newer choice): not a failure, and nothing the user reads about.
class DecodeCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "picture decode cancelled"; }
};

/// Where a long decode looks whether it is still wanted. A default token is
/// never stopped.
inline void ThrowIfCancelled(const std::stop_token& stop)
{
    if (stop.stop_requested())
        throw DecodeCancelled();
}

} // namespace nerumbo
