/*
 * Writes the decoder report: a template file filled from the host's value table plus fixed fields
 * for the time, the reset time, the AF lists, the histories and the frequency. CreateReport1Click
 * asks for a file and saves at once. ChkReport saves automatically at most once per DataReset,
 * since SaveReport sets written_ and only DataReset clears it.
 */
#include "ReportWriter.h"

#include "FileName.h"
#include "FilePath.h"
#include "ReportTemplate.h"
#include "ValueTable.h"
#include "WholeFile.h"
#include "veltutil.h"

#include <QFile>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace orvane {
namespace {

// The report's own formats: "yyyy'/'mm'/'dd" and "hh':'nn':'ss".
std::string DateText(const LocalTime& t) {
    char buf[16];
    // The modulo keeps each field within its width, so the text fits the buffer; a year of 12345
    // prints as 2345.
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d", t.year % 10000, t.month % 100, t.day % 100);
    return buf;
}

std::string TimeText(const LocalTime& t) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", t.hour % 100, t.minute % 100, t.second % 100);
    return buf;
}

// Values of "<prefix>1", "<prefix>2" ... up to the first empty one, highest
// number first, joined by CR LF.
std::string History(const TValueTable& table, const std::string& prefix) {
    std::vector<std::string> values;
    for (int n = 1;; ++n) {
        // Reading stops at the first empty value, so a gap hides later entries. Example:
        // PS.History.1 "A" and PS.History.2 "B" give "B", CR LF, "A".
        std::string v = ReadValue(table, prefix + std::to_string(n));
        if (v.empty()) break;
        values.push_back(std::move(v));
    }
    std::string out;
    for (auto it = values.rbegin(); it != values.rend(); ++it) {
        if (!out.empty()) out += "\r\n";
        out += *it;
    }
    return out;
}

std::string AFList(const TValueTable& table) {
    std::string out;
    for (int n = 1;; ++n) {
        const std::string v = ReadValue(table, "AF.MethodB." + std::to_string(n));
        if (v.empty()) break;
        if (!out.empty()) out += "\r\n";
        out += "List " + IntToStrSpace(n, 2) + " = " + v;
    }
    return out;
}

bool ReadFile(const std::string& path, std::string& bytes) {
    QFile f;
    // When the file does not open, bytes stays as passed in; SaveReport passes an empty string, so
    // it goes on with an empty template.
    if (!files::OpenFile(f, path, QIODevice::ReadOnly)) return false;
    bytes = f.readAll().toStdString();
    // A byte-order mark from an editor is no part of the first line.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.erase(0, 3);
    return true;
}

// Whole or not at all: a report cut by a full disk would replace the last
// good one.
bool WriteFile(const std::string& path, const std::string& bytes) { return files::TryWriteWhole(path, bytes); }

std::string FileNamePart(const std::string& path) {
    // Only the part after the last '/' is kept, so a folder in the report file name option gives
    // way to the folder the dialog starts in.
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

std::string ReportWriter::TemplatePath() const {
    const std::string name = host_.Options().ReportTemplate();
    // A name with a folder part is used as it stands; a bare one is shipped
    // beside the program.
    if (name.find('/') != std::string::npos) return name;
    return host_.ProgramFolder() + name;
}

std::string ReportWriter::FrequencyField() const {
    if (host_.Options().AlwaysConfirmFrequency()) return host_.ConfirmedFrequency();
    const std::string text = host_.FrequencyText() + " MHz";
    // An empty frequency text gives just " MHz", shown as "not specified"; "98.5" gives "98.5
    // MHz".
    return text == " MHz" ? "not specified" : text;
}

void ReportWriter::SaveReport(const std::string& fileName, bool overwriteAsked) {
    // Set before anything can fail, so ChkReport does not retry after a missing template, a
    // skipped write or a write error until DataReset.
    written_ = true;
    host_.SendCommandToAll("REQUEST", "DECODERDATA");
    const LocalTime now = clock_.Now();

    std::string templ;
    const bool found = ReadFile(TemplatePath(), templ);
    // A missing template is reported but not fatal: the report is still built from an empty
    // template.
    if (!found) {
        const std::string name = host_.Options().ReportTemplate();
        const std::string shown = files::ShownPathText(name);
        host_.ShowNaming("Cannot find the report template file (" + shown + ")!", shown);
    }
    const bool html = IsHtmlTemplate(templ);

    TValueTable& table = host_.ValueTable();
    if (table.Count > ORVANE_VALUE_TABLE_SIZE) table.Count = ORVANE_VALUE_TABLE_SIZE;
    std::vector<ReportField> fields;
    const int count = ValueCount(table);
    for (int i = 0; i < count; ++i) {
        const std::string_view key = KeyAt(table, i);
        if (!key.empty()) fields.push_back({std::string(key), XmlEscape(std::string(ValueAt(table, i)), html)});
    }
    const std::pair<const char*, std::string> fixed[] = {
        {"time", TimeText(now)},
        {"date", DateText(now)},
        {"rstime", TimeText(resetTime_)},
        {"rsdate", DateText(resetTime_)},
        {"af.methodb", AFList(table)},
        {"ps.history", History(table, "PS.History.")},
        {"rt.history", History(table, "RT.History.")},
        {"pty.history", History(table, "PTY.History.")},
        {"frequency", FrequencyField()},
    };
    for (const auto& [name, value] : fixed) fields.push_back({name, XmlEscape(value, html)});

    const std::string path = ResolveInFolder(fileName, host_.DocumentsFolder());
    // An empty report from a missing template replaces nothing the user did
    // not agree to lose.
    std::error_code ec;
    // A save from the dialog passes overwriteAsked as true and so always writes.
    if (!found && !overwriteAsked && std::filesystem::exists(path, ec)) return;
    MakeDocumentsFolderFor(path, host_.DocumentsFolder());
    if (!WriteFile(path, FillTemplate(templ, fields))) {
        host_.Show(kCannotWrite);
        return;
    }
    host_.SendCommandToAll("FILEWRITTEN", path);
}

void ReportWriter::CreateReport1Click() {
    const std::string name =
        EncodeFileName(FileNamePart(host_.Options().ReportFileName()), clock_.Now(), host_.PIText(), host_.PSN());
    // The folder of the last dialog pick is offered first, and the documents folder before any
    // pick; a '/' is added only when the folder lacks one.
    const std::string folder = folder_.empty() ? host_.DocumentsFolder() : folder_;
    const std::string file = host_.AskReportFile(folder + (folder.ends_with('/') ? "" : "/") + name);
    if (file.empty()) return;
    if (host_.Options().AlwaysConfirmFrequency()) host_.ConfirmFrequency();
    folder_ = FolderOf(file);
    SaveReport(file, true);
}

void ReportWriter::ChkReport() {
    // No report while a file plays or its end is shown, without a PI ("----"), with automatic
    // reports off, or once one was written since the last reset.
    if (written_ || host_.PIText() == "----" || !host_.Options().SaveReportsAutomatically() || host_.Playing() ||
        host_.PlaybackEndShown())
        return;
    SaveReport(EncodeFileName(host_.Options().ReportFileName(), clock_.Now(), host_.PIText(), host_.PSN()));
}

void ReportWriter::DataReset(const LocalTime& now) {
    // The reset time fills rstime and rsdate, and clearing written_ lets ChkReport save again.
    resetTime_ = now;
    written_ = false;
}

} // namespace orvane
