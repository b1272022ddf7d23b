#pragma once
// The X display going away ends the program as a close does. Qt's X11
// platform finds its connection broken in the event loop, warns and calls
// exit(1) right there, from whatever loop runs, a box's included; libX11
// does the same from inside a call. Neither returns, and exit's handlers then
// take down objects Qt still uses. So the close runs from that warning (or
// from libX11's I/O error) itself, as far as it goes without a display, and
// the process ends at once after it.
// One instance watches at a time; it puts the previous handlers back when it
// goes.
#include <functional>

typedef struct _XDisplay Display;

namespace orvane {

class DisplayLoss {
public:
    struct Actions {
        // True when the connection to the display has failed.
        std::function<bool()> broken;
        // The program's close; run once.
        std::function<void()> close;
        // Ends the process; in the program it does not return.
        std::function<void()> end;
    };

    explicit DisplayLoss(Actions actions);
    ~DisplayLoss();
    DisplayLoss(const DisplayLoss&) = delete;
    DisplayLoss& operator=(const DisplayLoss&) = delete;

    // Watches Qt's warnings and, given the application's X display, libX11's
    // I/O errors.
    void Watch(Display* display = nullptr);

    // A warning came: on the GUI thread, ends the program when the display
    // has gone.
    void Check();
    // The display is gone: closes and ends, once. Nothing when the end is
    // under way already (the close itself may meet the dead connection).
    void Lost();
    bool Ending() const { return ending_; }

    // The application's X display, or none when it runs elsewhere.
    static Display* ApplicationDisplay();
    // True when the application's connection to its X display has failed.
    static bool ApplicationConnectionBroken();
    // Writes out what is buffered and ends the process with code 0, without
    // exit's handlers.
    [[noreturn]] static void EndProcess();

private:
    Actions actions_;
    Display* display_ = nullptr;
    bool watching_ = false;
    bool ending_ = false;
};

} // namespace orvane
