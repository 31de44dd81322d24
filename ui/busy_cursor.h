// SPDX-License-Identifier: MIT
#pragma once
// The wait cursor of a long command, and its lifting while a dialog of that
// command waits for the user (a chooser under a wait cursor looks hung).

namespace pelka {

class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// Does nothing when no wait cursor is up.
class BusyCursorPause {
public:
    BusyCursorPause();
    ~BusyCursorPause();
    BusyCursorPause(const BusyCursorPause&) = delete;
    BusyCursorPause& operator=(const BusyCursorPause&) = delete;

private:
    bool lifted_;
};

}  // namespace pelka
