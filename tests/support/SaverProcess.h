#pragma once
// Another program that saves into a workspace through libselvat, as a second
// Orvane or a plug-in in it would (Saver.cpp), driven from a test. Each call
// sends one command; Answer waits for what it answers once it is done.
#include <QProcess>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

class SaverProcess {
public:
    // Saves into file; env may make its disk slow (SlowDisk.h).
    explicit SaverProcess(const std::string& file,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
    ~SaverProcess();
    SaverProcess(const SaverProcess&) = delete;
    SaverProcess& operator=(const SaverProcess&) = delete;

    bool Started() const { return started_; }

    // One SaveInteger; answered "saved".
    void Save(const std::string& section, const std::string& key, int value);
    // count saves, key<i> = i + 1, pause between them; answered "saved <count>".
    void Burst(const std::string& section, const std::string& key, int count, std::chrono::milliseconds pause);
    // Saves key<i> = i + 1 on and on, pause between them, until Stop; answered
    // "running" at once, and "saved <count>" after Stop.
    void Run(const std::string& section, const std::string& key, std::chrono::milliseconds pause);
    void Stop();
    // Takes the file's folder lock (flock) and keeps it until Release or its
    // end; answered "held", and "released".
    void Hold();
    void Release();

    // The next answer, or nullopt when none came within bound.
    std::optional<std::string> Answer(std::chrono::milliseconds bound);
    // "<errno> <reason>" of each save the library told as failed so far.
    const std::vector<std::string>& Told() const { return told_; }
    // Ends its input and waits for its end: its exit code, or -1 when it did
    // not end normally within bound.
    int Finish(std::chrono::milliseconds bound);

private:
    void Send(const std::string& line);
    void Take();

    QProcess process_;
    bool started_ = false;
    std::string pending_;
    std::vector<std::string> answers_, told_;
};

} // namespace orvane::test
