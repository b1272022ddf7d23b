#include "SlowDisk.h"

#include "TestFiles.h"

#include <algorithm>

namespace orvane::test {

QProcessEnvironment SlowDiskEnvironment(const std::string& folder, std::chrono::milliseconds delay,
                                        const std::string& log, QProcessEnvironment env) {
    // Added to what the process would have anyway, when env does not say.
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    const auto inherited = [&](const QString& name) { return env.contains(name) ? env.value(name) : system.value(name); };
    const QString preload = inherited("LD_PRELOAD");
    env.insert("LD_PRELOAD", QStringLiteral(ORVANE_TEST_SLOW_SYNC) + (preload.isEmpty() ? "" : ":" + preload));
    env.insert("ORVANE_TEST_SYNC_DELAY_MS", QString::number(delay.count()));
    env.insert("ORVANE_TEST_SYNC_FOLDER", QString::fromStdString(folder));
    env.insert("ORVANE_TEST_SYNC_LOG", QString::fromStdString(log));
    // The other options (the leak suppressions among them) stay as the run set them.
    const QString asan = inherited("ASAN_OPTIONS");
    env.insert("ASAN_OPTIONS", (asan.isEmpty() ? "" : asan + ":") + "verify_asan_link_order=0");
    return env;
}

int FlushesNoted(const std::string& log) {
    const std::string lines = ReadFileBytes(log);
    return static_cast<int>(std::count(lines.begin(), lines.end(), '\n'));
}

} // namespace orvane::test
