/*
 * Test helpers for files, recordings and plug-ins. They read and write whole files as raw bytes,
 * list a folder's names in sorted order, and turn groups into recording lines through GroupToLine
 * with one fixed date. They also find paths whose names hold U+FFFD, ask the system loader whether
 * a file loads, and delete a TemporaryFolder with everything in it when it goes.
 */
#include "TestFiles.h"

#include <dlfcn.h>

#include "GroupLineParser.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace orvane::test {

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing or unreadable file gives an empty string, not an error, because the failed stream
    // ends the iterator range at once.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> FileNamesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error_code overload, a missing folder gives an empty list instead of throwing;
    // sorting makes the result independent of directory order.
    for (const auto& e : std::filesystem::directory_iterator(folder, error)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

void WriteRecording(const std::string& path, const std::vector<Group>& groups, bool addDateTime,
                    const std::string& header) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!header.empty()) out << header << "\r\n";
    out << RecordingLines(groups, addDateTime, "\r\n");
}

std::string RecordingLines(const std::vector<Group>& groups, bool addDateTime, const std::string& lineEnd) {
    std::string out;
    // One record is reused for every group, and only its blocks change, so each line carries the
    // same fixed date whenever addDateTime asks for one.
    TRDSGroupRec r{};
    r.Year = 2024;
    r.Month = 5;
    r.Day = 1;
    for (const Group& g : groups) {
        r.BlockA = g.a;
        r.BlockB = g.b;
        r.BlockC = g.c;
        r.BlockD = g.d;
        out += GroupToLine(r, addDateTime) + lineEnd;
    }
    return out;
}

// Numbered('K', 3) gives "K3".
std::string Numbered(char letter, size_t n) { return std::string(1, letter) + std::to_string(n); }

TemporaryFolder::~TemporaryFolder() {
    // The error_code overload keeps remove_all from throwing out of a destructor; an invalid
    // folder or one with autoRemove off is left alone.
    if (!isValid() || !autoRemove()) return;
    std::error_code ec;
    std::filesystem::remove_all(path().toStdString(), ec);
}

std::vector<std::string> NamesWithReplacementCharacter(const std::string& folder) {
    // The UTF-8 bytes of U+FFFD.
    static const std::string kReplacement = "\xEF\xBF\xBD";
    std::vector<std::string> found;
    // The folder's own path is searched whole, while each entry below it is searched by its last
    // name only.
    if (folder.find(kReplacement) != std::string::npos) found.push_back(folder);
    std::error_code ec;
    // On the first error the walk stops with what it has found so far, instead of throwing.
    for (std::filesystem::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().find(kReplacement) != std::string::npos) found.push_back(it->path());
    return found;
}

std::string LoaderSays(const std::string& path) {
    // RTLD_NOW resolves every symbol here, so unresolved ones make this call fail, and dlerror
    // then gives that failure's message.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) {
        dlclose(module);
        return "loaded";
    }
    return dlerror();
}

} // namespace orvane::test
