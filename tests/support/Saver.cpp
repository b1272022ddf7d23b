// Another program that saves into a workspace through libselvat, as a second
// Orvane or a plug-in in it does: `orvane_test_saver <file>`, driven a line
// at a time on its standard input (SaverProcess.h says what each does). Each
// command is answered on standard output once done, and each save the
// library tells as failed is written there as "told <errno> <reason>" when
// it is told.
#include <orvane/selvat.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

void Say(const std::string& line) {
    const std::string text = line + "\n";
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void Told(void*, const char*, int32_t error, const char* reason) {
    Say("told " + std::to_string(error) + " " + reason);
}

// Standard input's lines, read past stdio so that poll can tell whether one
// is waiting.
class Lines {
public:
    bool Waiting() {
        if (buffer_.find('\n') != std::string::npos) return true;
        pollfd in{STDIN_FILENO, POLLIN, 0};
        return ::poll(&in, 1, 0) > 0;
    }
    bool Next(std::string& line) {
        size_t end;
        while ((end = buffer_.find('\n')) == std::string::npos) {
            char chunk[512];
            const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<size_t>(n));
        }
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return true;
    }

private:
    std::string buffer_;
};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        Say("usage: orvane_test_saver <file>");
        return 2;
    }
    const std::string file = argv[1];
    const size_t slash = file.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : file.substr(0, slash);
    SetSaveFailureProc(&Told, nullptr);
    Lines lines;
    std::string line;
    int held = -1;
    while (lines.Next(line)) {
        std::istringstream in(line);
        std::string command, section, key;
        in >> command;
        if (command == "save") {
            int value = 0;
            in >> section >> key >> value;
            SaveInteger(file.c_str(), section.c_str(), key.c_str(), value);
            Say("saved");
        } else if (command == "burst") {
            int count = 0, pause = 0;
            in >> section >> key >> count >> pause;
            for (int i = 0; i < count; ++i) {
                if (i > 0) Pause(pause);
                SaveInteger(file.c_str(), section.c_str(), (key + std::to_string(i)).c_str(), i + 1);
            }
            Say("saved " + std::to_string(count));
        } else if (command == "run") {
            // Until the next line comes.
            int pause = 0, count = 0;
            in >> section >> key >> pause;
            Say("running");
            for (; !lines.Waiting(); ++count) {
                if (count > 0) Pause(pause);
                SaveInteger(file.c_str(), section.c_str(), (key + std::to_string(count)).c_str(), count + 1);
            }
            lines.Next(line);
            Say("saved " + std::to_string(count));
        } else if (command == "hold") {
            held = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            Say(held >= 0 && ::flock(held, LOCK_EX) == 0 ? "held" : "not held");
        } else if (command == "release") {
            if (held >= 0) ::close(held);
            held = -1;
            Say("released");
        } else {
            Say("unknown " + line);
        }
    }
    return 0;
}
