/*
 * Records the groups handed to SaveRDSGroup into a text or sample file, and keeps a pre-buffer
 * ring that a new recording drains first. BBRECClick picks the name (the template, or the name
 * picked in BBRECFNClick), chooses the writer from the extension and opens it. Each later group
 * whose type passes the filter is written until StopRecordingFile finishes the writer. The
 * SampleEncoder member outlives each file.
 */
#include "Recorder.h"

#include "FileName.h"
#include "FilePath.h"

#include <algorithm>
#include <filesystem>

namespace orvane {
namespace {

// ASCII-only upper-casing, so ".smp", ".Smp" and ".SMP" all select sample recording.
std::string Upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return s;
}

std::string WithoutFolder(const std::string& name) { return name.substr(FolderOf(name).size()); }

} // namespace

Recorder::Recorder(IRecorderHost& host, IClock& clock) : host_(host), clock_(clock) {}

Recorder::~Recorder() = default;

void Recorder::ShowName(const std::string& name) {
    shownName_ = WithoutFolder(name);
    fileNameShown_ = true;
}

void Recorder::BBRECClick() {
    if (Recording()) return;
    if (!host_.Playing()) {
        if (host_.SourceNumber() == 3) {
            host_.Show(kNothingToRecord);
            return;
        }
        // A source that did not open sends nothing: a file of its header alone
        // would only look like a recording.
        if (!host_.SourceConnected()) {
            host_.Show(kSourceNotConnected);
            return;
        }
        // While a file plays the group count is left alone; only a live source starts it afresh.
        host_.ResetGroupCount();
    }

    const IOptions& options = host_.Options();
    const LocalTime now = clock_.Now();
    std::string name;
    if (useDefaultName_) {
        name = ResolveInFolder(EncodeFileName(template_, now, host_.PIText(), host_.PSN()), host_.DocumentsFolder());
    } else {
        name = ResolveInFolder(dialogName_, host_.DocumentsFolder());
    }
    kind_ = Upper(ExtensionOf(name)) == ".SMP" ? kSample : kText;
    std::string notice, noticeName;
    std::error_code ec;
    // A sample file cannot be appended to: only a name the user confirmed in
    // the save dialog may overwrite one.
    if (kind_ == kSample && useDefaultName_ && std::filesystem::exists(name, ec)) {
        // Only a template name is renumbered: a text file keeps its name because TextGroupWriter
        // appends to it, and a dialog name overwrites because SampleGroupWriter opens truncating.
        name = NumberedFreeName(name);
        noticeName = files::ShownPathText(WithoutFolder(name));
        notice = "The file exists; recording to " + noticeName;
    }
    MakeDocumentsFolderFor(name, host_.DocumentsFolder());
    fileName_ = name;
    ShowName(name);
    host_.RecordingChanged();

    if (kind_ == kSample) {
        writer_ = SampleGroupWriter::Open(name, encoder_, options.RecorderLocation(), options.RecorderName());
    } else {
        RecordingHeader h;
        h.time = now;
        h.source = host_.SourceNumber();
        h.name = options.RecorderName();
        h.location = options.RecorderLocation();
        h.notes = options.RecorderNotes();
        if (h.source == 2) h.frequency = host_.SelectedFrequency();
        writer_ = TextGroupWriter::Open(name, HeaderLine(h), options.AddDateTime());
    }
    if (!writer_) {
        // A name picked in the dialog stays shown and stays in use for the next REC, while a
        // template name is hidden.
        fileNameShown_ = !useDefaultName_;
        host_.RecordingChanged();
        host_.Show(kWriteError);
        return;
    }
    host_.RecordingChanged();
    if (!notice.empty()) host_.ShowNaming(notice, noticeName);

    if (options.TimeMachineEnabled()) {
        // Recording() is checked on each pass because a failed write inside SaveRDSGroup stops the
        // recording midway.
        while (Recording() && RecBufferLength() > 0) {
            SaveRDSGroup(ReadFromRecBuffer());
            if (!host_.Playing()) host_.GrowGroupCount();
        }
    }
}

void Recorder::SaveRDSGroup(const TRDSGroupRec& group) {
    if (!writer_) return;
    if (!host_.Options().RecordGroupType(GroupTypeIndex(group.BlockB))) return;
    // The stop tells the failure: the file no longer ends whole.
    if (!writer_->Write(group)) StopRecordingFile();
}

void Recorder::StopRecordingFile() {
    if (writer_) {
        // Read before Finish, since Finish closes the descriptor and LostName is false on a closed
        // one.
        const bool lost = writer_->LostName();
        if (!writer_->Finish() || lost) host_.Show(kWriteError);
        writer_.reset();
    }
    if (!fileName_.empty()) host_.SendCommandToAll("FILEWRITTEN", fileName_);
    useDefaultName_ = true;
    fileNameShown_ = false;
    host_.RecordingChanged();
}

void Recorder::CheckRecordingFile() {
    if (writer_ && writer_->LostName()) StopRecordingFile();
}

void Recorder::BBSTOPClick() {
    if (Recording()) StopRecordingFile();
    // Even when not recording, STOP drops a name picked in the dialog and hides LRFN, so the next
    // REC uses the template.
    useDefaultName_ = true;
    fileNameShown_ = false;
    host_.RecordingChanged();
}

void Recorder::BBRECFNClick() {
    if (Recording()) return;
    const std::string folder =
        FolderOf(ResolveInFolder(host_.Options().DefaultFileName(), host_.DocumentsFolder()));
    // The stored index is 1-based (1 or 2) and the dialog's 0-based: a stored 2 opens on ".smp",
    // and a chosen filter 1 is stored back as 2.
    int filter = dialogFilterIndex_ - 1;
    const std::string picked = host_.AskRecordingFileName(folder, filter);
    if (picked.empty()) return;
    SetDialogFilterIndex(filter + 1);
    useDefaultName_ = false;
    dialogName_ = ChangeExtension(picked, filter == 1 ? ".smp" : ".orv");
    ShowName(dialogName_);
    host_.RecordingChanged();
}

// Pre-buffer ring: holds at most size - 1 groups, the oldest dropped first.

void Recorder::AllocateRecBuffer(int entries) {
    ring_.assign(static_cast<size_t>(std::max(entries, 1)), TRDSGroupRec{});
    ClearRecBuffer();
}

void Recorder::AddToRecBuffer(const TRDSGroupRec& group) {
    const int n = RecBufferSize();
    if (w_ >= n) return;
    ring_[static_cast<size_t>(w_)] = group;
    if (++w_ == n) w_ = 0;
    // When the write index meets the read index the oldest group is dropped. Example with 3
    // entries: A, B and C land at 0, 1 and 2. After C, w_ wraps to 0 and meets r_ 0, so r_ becomes
    // 1, and the ring holds B and C, length 0 - 1 + 3 = 2.
    if (w_ == r_ && ++r_ == n) r_ = 0;
}

TRDSGroupRec Recorder::ReadFromRecBuffer() {
    const int n = RecBufferSize();
    // An empty ring is not checked for here, so callers read only while RecBufferLength is above
    // 0, as BBRECClick does.
    if (r_ >= n) return TRDSGroupRec{};
    const TRDSGroupRec g = ring_[static_cast<size_t>(r_)];
    if (++r_ == n) r_ = 0;
    return g;
}

int Recorder::RecBufferLength() const {
    const int len = w_ - r_;
    return len < 0 ? len + RecBufferSize() : len;
}

} // namespace orvane
