// Tells the program's own moves of a window from everybody else's. A window
// manager places a window where it likes when it first shows it, and applies
// a move it was asked for a moment later; after that, a window found
// elsewhere was moved by the user (a drag with Alt, the window manager's
// keyboard move). The program corrects only the first placement after its
// own move or show, and adopts every other move.
#pragma once

#include "common/geometry.h"

#include <optional>

namespace varnel {

class PlacementWatch {
public:
    // How many looks the program waits for its own move to land before the
    // window manager's answer is taken as final (the main window looks every
    // 25 ms tick while a move is on its way: two seconds, for a loaded
    // machine's window manager).
    static constexpr int kGraceLooks = 80;
    // How many times in that time the program asks again.
    static constexpr int kMaxRequests = 3;

    enum class Verdict {
        Nothing, // where it should be, or still on its way
        PutBack, // the window manager placed it elsewhere: ask again for Expected()
        Adopt,   // moved by somebody else: its place is now the user's
    };

    // The program moved (or showed) the window at `p`.
    void Asked(Point p);
    // One look at where the X server has the window now.
    Verdict Look(Point now);

    // Where the program's last move is on its way to, while it is.
    std::optional<Point> Expected() const { return asked; }
    // Where the window was last seen settled (its own move landed, or
    // adopted).
    std::optional<Point> Settled() const { return settled; }

private:
    std::optional<Point> asked;
    std::optional<Point> settled;
    int looksLeft = 0;
    int requests = 0;
};

} // namespace varnel
