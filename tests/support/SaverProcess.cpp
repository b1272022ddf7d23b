/*
 * Runs the saver program as a child and writes each command to its standard input as a line. Its
 * output is split into answers and "told" lines. Answer gives the oldest answer and waits up to a
 * bound for one. Finish closes the input, which ends the saver's loop.
 */
#include "SaverProcess.h"

#include <QDeadlineTimer>

#include <algorithm>

namespace orvane::test {

SaverProcess::SaverProcess(const std::string& file, const QProcessEnvironment& env) {
    process_.setProcessEnvironment(env);
    // Its errors (a sanitizer's report) show in the test's output.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(ORVANE_TEST_SAVER, {QString::fromStdString(file)});
    // Started is false when the saver did not start within ten seconds.
    started_ = process_.waitForStarted(10000);
}

SaverProcess::~SaverProcess() {
    // A saver that has already ended needs no kill.
    if (process_.state() == QProcess::NotRunning) return;
    process_.kill();
    process_.waitForFinished(5000);
}

void SaverProcess::Send(const std::string& line) {
    process_.write((line + "\n").c_str());
    // Waits up to five seconds, so the line has reached the saver before this returns.
    process_.waitForBytesWritten(5000);
}

void SaverProcess::Save(const std::string& section, const std::string& key, int value) {
    Send("save " + section + " " + key + " " + std::to_string(value));
}

void SaverProcess::Burst(const std::string& section, const std::string& key, int count,
                         std::chrono::milliseconds pause) {
    Send("burst " + section + " " + key + " " + std::to_string(count) + " " + std::to_string(pause.count()));
}

void SaverProcess::Run(const std::string& section, const std::string& key, std::chrono::milliseconds pause) {
    Send("run " + section + " " + key + " " + std::to_string(pause.count()));
}

// Any line ends a run; outside a run, "stop" is answered "unknown stop".
void SaverProcess::Stop() { Send("stop"); }
void SaverProcess::Hold() { Send("hold"); }
void SaverProcess::Release() { Send("release"); }

void SaverProcess::Take() {
    // A line whose newline has not come stays in pending_.
    pending_ += process_.readAllStandardOutput().toStdString();
    size_t end;
    while ((end = pending_.find('\n')) != std::string::npos) {
        const std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        // The prefix is dropped: "told 5 x" becomes "5 x".
        if (line.rfind("told ", 0) == 0)
            told_.push_back(line.substr(5));
        else
            answers_.push_back(line);
    }
}

std::optional<std::string> SaverProcess::Answer(std::chrono::milliseconds bound) {
    const QDeadlineTimer deadline(bound);
    for (;;) {
        // Whatever it wrote before it ended is read too.
        const bool ended = process_.state() == QProcess::NotRunning;
        Take();
        if (!answers_.empty()) {
            std::string answer = answers_.front();
            answers_.erase(answers_.begin());
            return answer;
        }
        if (ended || deadline.hasExpired()) return std::nullopt;
        // At least 1 ms, since remainingTime can give 0 or -1, and -1 would make the wait endless.
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
    }
}

int SaverProcess::Finish(std::chrono::milliseconds bound) {
    process_.closeWriteChannel();
    // Closing the input gives the saver end-of-file, and its loop returns.
    if (!process_.waitForFinished(static_cast<int>(bound.count()))) return -1;
    // Lines written before the end are taken too, so Told is complete.
    Take();
    return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
}

} // namespace orvane::test
