// The soak run's hands: the program's windows found through the window
// manager, and keys, the wheel and clicks sent through the X server's test
// extension, as a keyboard and a mouse send them.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace varnel::soak {

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

struct ClientWindow {
    Window id = 0;
    std::string title;
    ScreenRect rect; // the client area on the screen
    bool mapped = false;
    Window transientFor = 0; // the window it belongs to (WM_TRANSIENT_FOR), or 0
};

// The program's main window among its windows, by its role rather than its
// title: the shown window that stands for no other and that the most of the
// others (the panels, the monitor) stand for. 0 when none is shown.
Window MainWindowOf(const std::vector<ClientWindow>& windows);

class Hands {
public:
    Hands();
    ~Hands();
    bool Ok() const { return display != nullptr; }

    // The top-level windows of process `pid` the window manager lists.
    std::vector<ClientWindow> WindowsOf(pid_t pid);
    ClientWindow Refreshed(Window id);

    // A window manager runs on the display (it names its check window on the
    // root).
    bool UnderWindowManager();
    // The pop-ups shown now (menus, tooltips): the mapped windows on the root
    // that the window manager leaves alone.
    std::vector<Window> PopupsShown();

    // Gives `window` the keyboard, as the window manager does for a click.
    void Focus(Window window);
    // A key by its X name ("Up", "Menu", "Return", "a"), pressed and released.
    bool Key(const std::string& keysymName);
    // Each character of `text` as its key (shift where the layout needs it).
    bool Type(const std::string& text);
    void MoveTo(int x, int y);
    // Button 1 click, 3 for the menu; 4 and 5 turn the wheel up and down.
    void Click(int button);

private:
    Display* display = nullptr;
};

} // namespace varnel::soak
