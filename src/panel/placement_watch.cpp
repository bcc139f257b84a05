#include "panel/placement_watch.h"

namespace varnel {

void PlacementWatch::Asked(Point p) {
    asked = p;
    looksLeft = kGraceLooks;
    requests = 1;
}

PlacementWatch::Verdict PlacementWatch::Look(Point now) {
    if (asked) {
        if (now == *asked) {
            settled = now;
            asked.reset();
            return Verdict::Nothing;
        }
        if (--looksLeft > 0) {
            // Not there yet: the window manager may still be on its way, or
            // placed the window by its own rules. Asked again now and then,
            // a few times at most: a window manager that will not have it
            // wins in the end.
            if (looksLeft % (kGraceLooks / kMaxRequests) == 0 && requests < kMaxRequests) {
                ++requests;
                return Verdict::PutBack;
            }
            return Verdict::Nothing;
        }
        // The time for the program's own move is over: where the window
        // stands is where it stays.
        asked.reset();
        settled = now;
        return Verdict::Adopt;
    }
    if (settled && *settled == now)
        return Verdict::Nothing;
    const bool first = !settled;
    settled = now;
    return first ? Verdict::Nothing : Verdict::Adopt;
}

} // namespace varnel
