#pragma once
// Qt's accessibility bridge, which screen readers talk to, made once the
// application object exists.
namespace orvane {

// Makes Qt's accessibility bridge now rather than at the first text a window
// shows; nothing where the platform has none. The bridge asks for the
// session bus, for which Qt's D-Bus module starts a thread of its own. At
// exit Qt stops waiting for that thread before the thread has released its
// per-thread data, and then deletes the key that would have released it: a
// thread that ends after that leaves its data behind (Qt's own, 152 bytes
// and two lists), and the leak check's report of it names Qt's core library
// alone, as nearly every report does. In a build with the leak check, what
// Qt makes here is not checked.
void StartAccessibilityBridge();

} // namespace orvane
