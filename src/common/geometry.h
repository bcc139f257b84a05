// Screen positions and sizes in pixels, for the logic that places windows
// without knowing the toolkit.
#pragma once

namespace varnel {

struct Point {
    int x = 0;
    int y = 0;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size& o) const { return width == o.width && height == o.height; }
};

// A rectangle of pixels: its top-left corner and its size.
struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }
};

} // namespace varnel
