#include "WorkspaceManager.h"

#include "FilePath.h"
#include "FitInArea.h"
#include "InPlace.h"
#include "IniFile.h"
#include "Leftovers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <utility>

namespace orvane {

namespace {

// The cause of a failed save: the errno of the system call that failed (0
// when none did) and the words a user is told.
struct Cause {
    int error = 0;
    std::string reason;
};
Cause CauseOf(const std::exception& e) {
    if (const auto* ini = dynamic_cast<const EIniFileError*>(&e)) return {ini->Error(), ini->Reason()};
    if (const auto* file = dynamic_cast<const files::EFileError*>(&e)) return {file->Error(), file->Reason()};
    return {0, e.what()};
}

} // namespace

WorkspaceManager::WorkspaceManager(ISettingsHost& host, std::string dataFolder, std::string documentsFolder,
                                   std::string programFolder, std::vector<std::string> args)
    : host_(host), settings_(dataFolder), dataFolder_(std::move(dataFolder)),
      documentsFolder_(std::move(documentsFolder)), programFolder_(std::move(programFolder)),
      args_(std::move(args)), workspaceFile_(dataFolder_ + "default.owk") {}

ConfigSettings WorkspaceManager::LoadConfig() {
    // A file written in place whose folder takes no journal keeps it here.
    const std::string journals = files::FolderOf(dataFolder_ + "orvane.ini");
    files::SetJournalFolder(journals);
    const std::string fallback = dataFolder_ + "default.owk";
    ConfigSettings s = settings_.Load(fallback);
    const std::string picked = SettingsFile::WorkspaceSwitch(args_, dataFolder_, s.workspaceFile);
    std::vector<std::string> refused;
    workspaceFile_.clear();
    for (const std::string& file : {picked, s.workspaceFile, fallback}) {
        if (std::find(refused.begin(), refused.end(), file) != refused.end()) continue;
        if (UseWorkspaceFile(file)) break;
        refused.push_back(file);
    }
    s.workspaceFile = workspaceFile_;
    // What a save killed in an earlier run left beside the files is put
    // right now, not at their next save, which may be far off.
    std::set<std::string> folders{journals};
    for (const std::string& file : {settings_.Path(), workspaceFile_}) {
        if (file.empty()) continue;
        files::RemoveLeftovers(file);
        folders.insert(files::FolderOf(files::ResolveLinks(file)));
    }
    for (const std::string& folder : folders) files::RecoverJournalsIn(folder);
    host_.SetConfigControls(s);
    return s;
}

bool WorkspaceManager::UseWorkspaceFile(const std::string& file) {
    if (HoldsOtherData(file)) {
        host_.Message(NotAWorkspace(file));
        return false;
    }
    workspaceFile_ = file;
    return true;
}

std::string WorkspaceManager::NotAWorkspace(const std::string& file) {
    return "\"" + files::ShownPathText(file) + "\" is not a workspace file and is left as it is.";
}

std::string WorkspaceManager::NoLongerAWorkspace(const std::string& file) {
    return "\"" + files::ShownPathText(file) + "\" is no longer a workspace file and is left as it is.";
}

bool WorkspaceManager::SaveConfig() {
    ConfigSettings s = host_.ConfigControls();
    s.workspaceFile = workspaceFile_;
    try {
        settings_.Save(s);
        return true;
    } catch (const std::exception& e) {
        const Cause cause = CauseOf(e);
        CannotWriteFile(settings_.Path(), cause.error, cause.reason);
        return false;
    }
}

WorkspaceState WorkspaceManager::LoadWorkspace() {
    WorkspaceState s = Workspace::Read(workspaceFile_, Workspace::Defaults(documentsFolder_, programFolder_),
                                       host_.AudioDevices());
    // The whole window opens on the screen, not just a strip of it: a
    // position saved on a larger desktop, or under a panel, would hide keys.
    QSize frame;
    QRect area;
    host_.WindowAndScreenArea(frame, area);
    const QPoint p = FitInArea(QPoint(s.left, s.top), frame, area);
    s.left = p.x();
    s.top = p.y();
    if (!sourceSwitchDone_) {
        sourceSwitchDone_ = true;
        if (const auto sw = FindSourceSwitch(args_)) {
            s.source.host = sw->host;
            s.source.port = sw->port;
            s.source.srcNum = 2;
            s.source.connectionType = 1;
            sourceOverride_ = true;
        }
    }
    host_.SetWorkspaceControls(s);
    return s;
}

bool WorkspaceManager::SaveWorkspace(const std::vector<WorkspaceValue>& pluginValues) {
    // Kept for the file they were saved for; another workspace gets the
    // plug-ins' values of its own.
    std::vector<WorkspaceValue> values;
    if (unsavedFile_ == workspaceFile_) values = std::move(unsavedValues_);
    unsavedValues_.clear();
    values.insert(values.end(), pluginValues.begin(), pluginValues.end());
    const auto keep = [&] {
        unsavedFile_ = workspaceFile_;
        unsavedValues_ = std::move(values);
    };
    try {
        Workspace::Write(workspaceFile_, host_.WorkspaceControls(), sourceOverride_, host_.AudioDevices(), values);
        return true;
    } catch (const EWorkspaceHoldsOtherData&) {
        keep();
        const std::string text = NoLongerAWorkspace(workspaceFile_);
        host_.ShowNaming(text, files::ShownPathText(workspaceFile_));
        host_.TellErrorOutput(text);
        return false;
    } catch (const std::exception& e) {
        keep();
        const Cause cause = CauseOf(e);
        CannotWriteFile(workspaceFile_, cause.error, cause.reason);
        return false;
    }
}

std::string WorkspaceManager::Caption() const {
    if (workspaceFile_.empty()) return "Orvane";
    return "Orvane - " + files::ShownPathText(files::NameOf(workspaceFile_));
}

std::string WorkspaceManager::CannotWriteText(const std::string& file, int error, const std::string& reason) {
    // The user can lift write protection; a full disk, a read-only file
    // system or a folder gone is something else to mend, and the file and
    // the reason say what.
    if (error == EACCES || error == EPERM) return kCannotWrite;
    const std::string why = !reason.empty() ? reason : error != 0 ? files::SystemWords(error) : std::string();
    const std::string text = "Can't write to the file \"" + files::ShownPathText(file) + "\"";
    return why.empty() ? text + "." : text + ": " + why;
}

void WorkspaceManager::CannotWriteFile(const std::string& file, int error, const std::string& reason) {
    const std::string text = CannotWriteText(file, error, reason);
    // Told there too, naming the file: the status line names only one.
    host_.TellErrorOutput(text == kCannotWrite ? CannotWriteText(file, 0, files::SystemWords(error)) : text);
    if (text == kCannotWrite) return host_.Show(text);
    host_.ShowNaming(text, files::ShownPathText(file));
    writeFailures_ += (writeFailures_.empty() ? "" : "\n") + text;
}

std::string WorkspaceManager::TakeWriteFailures() { return std::exchange(writeFailures_, {}); }

} // namespace orvane
