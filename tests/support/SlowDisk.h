#pragma once
// A slow disk for another process: the shim SlowSync.c preloaded into it, so
// that each fsync and fdatasync of the folder and of the files in it waits
// a set time before the real one, as on a USB stick or a network home.
#include <QProcessEnvironment>

#include <chrono>
#include <string>

namespace orvane::test {

// env with the shim: every flush in folder waits delay, each noted first as
// a line of log (none when empty). LD_PRELOAD and ASAN_OPTIONS add to what
// env holds, or else to what this process has, so that an empty env gives
// only what the slow disk needs. A process built with AddressSanitizer would
// refuse to start with a library loaded ahead of its runtime, so it is told
// not to check; its other options stay.
QProcessEnvironment SlowDiskEnvironment(const std::string& folder, std::chrono::milliseconds delay,
                                        const std::string& log = {},
                                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment());

// How many flushes log has noted so far.
int FlushesNoted(const std::string& log);

} // namespace orvane::test
