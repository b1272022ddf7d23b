// A plug-in that saves into the workspace from a thread of its own while the
// host saves, as a plug-in with a worker thread may. The thread writes
// generation after generation of kValues values, one SaveInteger each, and
// after each generation reads them all back: a value that is not the
// generation just written was lost to another writer. "EXIT" stops the
// thread and saves, in section "ThreadSaver": "Generations" (the last one
// written whole), "Lost" (values found lost) and "GuiSaves" (how many
// "SAVEWORKSPACE" it answered, each saving "GuiSave" from the host's thread
// as the host saves).
#include <orvane/plugin.h>
#include <orvane/selvat.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kValues = 40;
constexpr const char* kSection = "ThreadSaver";

std::mutex fileMutex;
std::string workspace;
std::thread worker;
std::atomic<bool> stop{false};
std::atomic<int> generations{0}, lost{0};
int guiSaves = 0;

std::string File() {
    std::lock_guard lock(fileMutex);
    return workspace;
}

void Work() {
    for (int g = 1; !stop; ++g) {
        const std::string file = File();
        for (int i = 0; i < kValues; ++i)
            SaveInteger(file.c_str(), kSection, ("V" + std::to_string(i)).c_str(), g);
        for (int i = 0; i < kValues; ++i)
            if (LoadInteger(file.c_str(), kSection, ("V" + std::to_string(i)).c_str(), -1) != g) ++lost;
        generations = g;
    }
}

} // namespace

EXPORT intptr_t Initialize(intptr_t, TValueTable*) { return 0; }
EXPORT const char* PluginName() { return "Thread Saver"; }
EXPORT void RDSGroup(const TRDSGroupRec*) {}

EXPORT void Command(const char* command, const char* parameter) {
    const std::string cmd = command ? command : "";
    const std::string param = parameter ? parameter : "";
    if ((cmd == "OPENWORKSPACE" || cmd == "SAVEWORKSPACE") && !param.empty()) {
        {
            std::lock_guard lock(fileMutex);
            workspace = param;
        }
        if (cmd == "SAVEWORKSPACE") SaveInteger(param.c_str(), kSection, "GuiSave", ++guiSaves);
        if (!worker.joinable()) worker = std::thread(Work);
    } else if (cmd == "EXIT" && worker.joinable()) {
        stop = true;
        worker.join();
        const std::string file = File();
        SaveInteger(file.c_str(), kSection, "Generations", generations);
        SaveInteger(file.c_str(), kSection, "Lost", lost);
        SaveInteger(file.c_str(), kSection, "GuiSaves", guiSaves);
    }
}
