#include "PluginHost.h"

#include "FilePath.h"
#include "PluginLoadNotes.h"
#include "Utf8.h"
#include "ValueTable.h"

#include <orvane/selvat.h>

#include <QString>

#include <algorithm>
#include <bit>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <stdexcept>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane {
namespace {

// Texts reach plug-ins in 1,024-byte buffers; longer ones are cut on a
// character boundary.
struct CommandBuffer {
    char text[1024];
    explicit CommandBuffer(const std::string& s) {
        const std::string_view cut = CutUtf8(s, sizeof text - 1);
        std::memcpy(text, cut.data(), cut.size());
        text[cut.size()] = '\0';
    }
};

std::string Lower(const std::string& s) {
    return QString::fromStdString(s).toLower().toStdString();
}

bool EndsWithSo(const std::string& name) {
    return name.size() > 3 && Lower(name.substr(name.size() - 3)) == ".so";
}

// While plug-ins answer "SAVEWORKSPACE" (in any case, as they compare it),
// the data-exchange library holds their saves into the named file and
// writes it once when the command has returned, not once per value. Closed
// on every way out of the call.
class WorkspaceSaveBatch {
public:
    WorkspaceSaveBatch(const std::string& command, const std::string& parameter) {
        if (parameter.empty() || QString::fromStdString(command).toUpper() != "SAVEWORKSPACE") return;
        // The name exactly as the plug-ins receive it.
        file_ = CommandBuffer(parameter).text;
        BeginSaveBatch(file_.c_str());
    }
    ~WorkspaceSaveBatch() {
        if (!file_.empty()) EndSaveBatch(file_.c_str());
    }
    WorkspaceSaveBatch(const WorkspaceSaveBatch&) = delete;
    WorkspaceSaveBatch& operator=(const WorkspaceSaveBatch&) = delete;

private:
    std::string file_;
};

// The host's batch around the plug-ins' "SAVEWORKSPACE": held until Take
// hands the values over; written by the library if they are never taken.
class HeldWorkspaceSaves {
public:
    explicit HeldWorkspaceSaves(const std::string& file) : file_(file) { BeginSaveBatch(file_.c_str()); }
    ~HeldWorkspaceSaves() {
        if (!taken_) EndSaveBatch(file_.c_str());
    }
    HeldWorkspaceSaves(const HeldWorkspaceSaves&) = delete;
    HeldWorkspaceSaves& operator=(const HeldWorkspaceSaves&) = delete;

    std::vector<WorkspaceValue> Take() {
        taken_ = true;
        std::vector<WorkspaceValue> values;
        TakeSaveBatch(file_.c_str(), &Collect, &values);
        return values;
    }

private:
    static void Collect(void* context, const char* section, const char* key, const char* value) {
        try {
            static_cast<std::vector<WorkspaceValue>*>(context)->push_back({section, key, value});
        } catch (...) {
            // Nothing may cross back into the library; the value is lost.
        }
    }

    std::string file_;
    bool taken_ = false;
};

} // namespace

// Loader ----------------------------------------------------------------------------

std::vector<std::string> DlopenPluginLoader::List(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code fec;
        if (EndsWithSo(name) && it->is_regular_file(fec)) files.push_back(name);
    }
    std::sort(files.begin(), files.end(), [](const std::string& a, const std::string& b) {
        const int c = QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return files;
}

namespace {

// Why a native ELF file cannot be mapped whole, or empty. The system's
// loader maps each load segment from the file without checking that the
// file holds it, and then faults (SIGBUS) on a page past the file's end: a
// library cut short by a copy or a download would end the program.
// Anything that is no native ELF file is left to the loader, which refuses
// it.
std::string CutShortReason(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    ElfW(Ehdr) header{};
    if (::fstat(fd, &st) != 0 || ::pread(fd, &header, sizeof header, 0) != static_cast<ssize_t>(sizeof header))
        return {};
    const bool native = std::memcmp(header.e_ident, ELFMAG, SELFMAG) == 0 &&
                        header.e_ident[EI_CLASS] == (sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32) &&
                        header.e_ident[EI_DATA] == (std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB);
    if (!native || header.e_phentsize != sizeof(ElfW(Phdr))) return {};
    const uint64_t size = static_cast<uint64_t>(st.st_size);
    const std::string cut = path + ": the file is cut short: it ends before the parts the loader maps";
    if (header.e_phoff > size || uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) > size - header.e_phoff) return cut;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment{};
        const off_t at = static_cast<off_t>(header.e_phoff + i * sizeof segment);
        if (::pread(fd, &segment, sizeof segment, at) != static_cast<ssize_t>(sizeof segment)) return cut;
        if (segment.p_type != PT_LOAD) continue;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset) return cut;
    }
    return {};
}

} // namespace

void* DlopenPluginLoader::Open(const std::string& path, std::string& error) {
    if (std::string cut = CutShortReason(path); !cut.empty()) {
        error = std::move(cut);
        return nullptr;
    }
    // Closing never unmaps the code: objects a plug-in left behind (a timer on
    // the application, a widget on the main window) run it until they go,
    // and they go with the application, after the plug-ins were freed.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!module) {
        const char* e = dlerror();
        error = e ? e : "dlopen failed";
    }
    return module;
}

void* DlopenPluginLoader::Symbol(void* module, const char* name) { return dlsym(module, name); }

void DlopenPluginLoader::Close(void* module) {
    if (module) dlclose(module);
}

// Host ------------------------------------------------------------------------------

PluginHost::PluginHost(std::unique_ptr<IPluginLoader> loader)
    : loader_(loader ? std::move(loader) : std::make_unique<DlopenPluginLoader>()) {}

PluginHost::~PluginHost() { FreeDLL(); }

std::string PluginHost::DisplayNameOf(const std::string& fileName) {
    std::string out;
    for (size_t i = 0; i < fileName.size();) {
        if (i + 3 <= fileName.size() && Lower(fileName.substr(i, 3)) == ".so") {
            i += 3;
            continue;
        }
        out += fileName[i++];
    }
    return out;
}

bool PluginHost::IsExcluded(const std::string& fileName) {
    const std::string l = Lower(fileName);
    return l == "selvat.so" || l == "libselvat.so";
}

bool PluginHost::NameTaken(const std::string& name, size_t except) const {
    for (size_t i = 0; i < plugins_.size(); ++i)
        if (i != except && plugins_[i].displayName == name) return true;
    return false;
}

void PluginHost::FindPlugins(const std::string& pluginFolder, const std::string& noteFolder, intptr_t appWindow,
                             TValueTable* table, const std::function<void(const PluginLoadFailure&)>& report) {
    FreeDLL();
    plugins_.clear();
    state_.clear(); // no command passes while plug-ins initialise
    PluginLoadNotes notes(noteFolder);
    notes.ReadRecords(pluginFolder);
    for (const std::string& file : loader_->List(pluginFolder)) {
        if (IsExcluded(file)) continue;
        // Loaded again, it would end this start too.
        if (notes.EndedAProcess(pluginFolder + file)) {
            if (report) report({file, kCrashedWhileLoading});
            continue;
        }
        try {
            // Its constructors, and Initialize, are the plug-in's start-up:
            // a fault in any of them ends the program while the note stands.
            const PluginLoadNotes::Note note = notes.Loading(pluginFolder + file);
            LoadOne(pluginFolder, file, appWindow, table);
        } catch (const std::exception& e) {
            if (report) report({file, e.what()});
        } catch (...) {
            if (report) report({file, "an exception that is no std::exception"});
        }
    }
    state_ = "justcreated";
}

std::string PluginHost::LoadErrorMessage(const std::vector<PluginLoadFailure>& failures) {
    std::string message = kLoadError;
    for (size_t i = 0; i < failures.size(); ++i)
        message += (i == 0 ? " " : ", ") + files::ShownPathText(failures[i].file);
    return message;
}

std::string PluginHost::LoadErrorReasons(const std::vector<PluginLoadFailure>& failures) {
    std::string lines;
    for (const PluginLoadFailure& f : failures) {
        if (!lines.empty()) lines += '\n';
        // The loader's words may quote the path's bytes.
        lines += files::ShownPathText(f.file) + ": " + utf8::FromFileBytes(f.reason);
    }
    return lines;
}

void PluginHost::LoadOne(const std::string& folder, const std::string& file, intptr_t appWindow,
                         TValueTable* table) {
    std::string error;
    void* module = loader_->Open(folder + file, error);
    if (!module) throw std::runtime_error(error);

    TPlugins p;
    p.fileName = file;
    p.displayName = DisplayNameOf(file);
    p.module = module;
    p.RDSGroup = reinterpret_cast<TRDSGroupProc>(loader_->Symbol(module, "RDSGroup"));
    p.Command = reinterpret_cast<TCommandProc>(loader_->Symbol(module, "Command"));
    p.PluginName = reinterpret_cast<TPluginNameProc>(loader_->Symbol(module, "PluginName"));
    p.hasRDSGroup = p.RDSGroup != nullptr;
    p.hasCommand = p.Command != nullptr;
    p.hasPluginName = p.PluginName != nullptr;
    plugins_.push_back(p);
    const size_t index = plugins_.size() - 1;

    if (p.PluginName) {
        const char* name = p.PluginName();
        const std::string text = name ? std::string(CutUtf8(name, 1023)) : std::string();
        if (!text.empty()) {
            std::string chosen = text;
            for (int n = 2; NameTaken(chosen, index) && n <= 32; ++n)
                chosen = text + " (" + std::to_string(n) + ")";
            plugins_[index].displayName = chosen;
        }
    }
    if (auto init = reinterpret_cast<TInitializeProc>(loader_->Symbol(module, "Initialize")))
        plugins_[index].initializeResult = init(appWindow, table);
    plugins_[index].initialised = true;
}

void PluginHost::SendCommandToAll(const std::string& command, const std::string& parameter) {
    if (state_ != "justcreated") return;
    const WorkspaceSaveBatch batch(command, parameter);
    // A plug-in may answer a command by sending another; index, not iterator.
    for (size_t i = 0; i < plugins_.size(); ++i) {
        const TPlugins& p = plugins_[i];
        if (!p.hasCommand || !p.Command || !p.initialised) continue;
        CommandBuffer par(parameter), cmd(command);
        p.Command(cmd.text, par.text);
    }
}

std::vector<WorkspaceValue> PluginHost::SaveWorkspaceToAll(const std::string& file) {
    // The plug-ins save under the name as they receive it; a name cut to fit
    // their buffer is another file, which they write themselves.
    if (file.empty() || CommandBuffer(file).text != file) {
        SendCommandToAll("SAVEWORKSPACE", file);
        return {};
    }
    HeldWorkspaceSaves held(file);
    SendCommandToAll("SAVEWORKSPACE", file);
    return held.Take();
}

void PluginHost::WriteKeptSaves(const std::string& file) {
    if (file.empty()) return;
    // An empty batch: its end writes what the library kept for the file.
    BeginSaveBatch(file.c_str());
    EndSaveBatch(file.c_str());
}

void PluginHost::SendGroupToAll(const TRDSGroupRec& group) {
    for (size_t i = 0; i < plugins_.size(); ++i) {
        const TPlugins& p = plugins_[i];
        if (!p.hasRDSGroup || !p.RDSGroup || !p.initialised) continue;
        const TRDSGroupRec copy = group; // nothing downstream may change what another sees
        p.RDSGroup(&copy);
    }
}

void PluginHost::RelayCommand(TValueTable& table) {
    try {
        const std::string value = ReadValue(table, "COMMAND");
        if (value.empty()) return;
        const size_t cr = value.find('\r');
        const std::string command = value.substr(0, cr);
        const std::string parameter = cr == std::string::npos ? std::string() : value.substr(cr + 1);
        AddValue(table, "COMMAND", "");
        if (!command.empty()) SendCommandToAll(command, parameter);
    } catch (...) {
    }
}

int PluginHost::FindPlugin(const std::string& name) const {
    std::string n = name;
    n.erase(std::remove(n.begin(), n.end(), '&'), n.end());
    for (size_t i = 0; i < plugins_.size(); ++i)
        if (plugins_[i].displayName == n) return static_cast<int>(i);
    return -1;
}

void PluginHost::CommandTo(int index, const std::string& command, const std::string& parameter) {
    if (index < 0 || index >= static_cast<int>(plugins_.size())) return;
    const TPlugins& p = plugins_[static_cast<size_t>(index)];
    if (!p.hasCommand || !p.Command || !p.initialised) return;
    const WorkspaceSaveBatch batch(command, parameter);
    CommandBuffer par(parameter), cmd(command);
    p.Command(cmd.text, par.text);
}

void PluginHost::FreeDLL() {
    if (state_.empty() && plugins_.empty()) return;
    state_ = "exit";
    for (TPlugins& p : plugins_) {
        p.hasRDSGroup = false;
        p.hasCommand = false;
        p.initialised = false;
        if (!p.module) continue;
        try {
            loader_->Close(p.module);
        } catch (...) {
        }
        p.module = nullptr;
    }
}

} // namespace orvane
