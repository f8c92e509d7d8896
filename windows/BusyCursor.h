#pragma once

#include <QGuiApplication>

namespace nerumbo {

/// The busy cursor for as long as it lives, over every window of the
/// program: for work that holds the window up (loading a large picture,
/// saving or printing), so the user sees it is working.
class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace nerumbo
