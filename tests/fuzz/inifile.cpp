// The ini class: any bytes as a file, then writes and removals of any names and values.
//
// Input: a length byte and that much of the file, then changes, each three
// texts (section, key, value; a length byte and the bytes each). A section
// length byte with its top bit set (the length is the other seven bits)
// makes the change a removal: DeleteKey of the key, or EraseSection when the
// key is empty; its value is not used.
#include "FuzzInput.h"
#include "IniFile.h"
#include "Utf8.h"

#include <vector>

namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The section names the file holds, taken the way a reader of the format
// sees header lines: "[" first, the name up to the last "]", a comment after.
std::vector<std::string> SectionNames(std::string_view text) {
    std::vector<std::string> names;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = Trim(text.substr(pos, end - pos));
        while (line.substr(0, 3) == "\xEF\xBB\xBF") line = Trim(line.substr(3));
        if (!line.empty() && line.front() == '[' && line.find(']', 1) != std::string_view::npos)
            names.emplace_back(Trim(line.substr(1, line.rfind(']') - 1)));
        pos = end + 1;
    }
    return names;
}

// Everything the class reads out is text, whatever bytes the file held.
bool AllText(const std::vector<std::pair<std::string, std::string>>& values) {
    for (const auto& [key, value] : values)
        if (!orvane::utf8::IsValid(key) || !orvane::utf8::IsValid(value)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace orvane;
    fuzz::FuzzInput in(data, size);
    const std::string file = in.Text();
    struct Change {
        std::string section, key, value;
        bool remove = false;
    };
    std::vector<Change> changes;
    while (!in.Empty() && changes.size() < 32) {
        const uint8_t sectionLength = in.Byte();
        Change w;
        w.remove = (sectionLength & 0x80) != 0;
        w.section = in.Bytes(sectionLength & 0x7F);
        w.key = in.Text();
        w.value = in.Text();
        changes.push_back(std::move(w));
    }

    static const std::string path = fuzz::ScratchPath("fuzz.ini");
    fuzz::WriteScratch(path, file);
    TIniFile ini(path);
    std::vector<std::string> sections = SectionNames(file);
    std::vector<std::vector<std::pair<std::string, std::string>>> before;
    for (const std::string& s : sections) {
        before.push_back(ini.ReadSectionValues(s));
        fuzz::Check(AllText(before.back()), "names and values read are UTF-8");
    }

    // A write that is taken reads back at once; one that is refused changes
    // nothing; what is removed is gone at once.
    std::vector<Change> taken;
    for (const Change& w : changes) {
        if (w.remove) {
            if (w.key.empty()) {
                ini.EraseSection(w.section);
                fuzz::Check(ini.ReadSectionValues(w.section).empty(), "an erased section holds no key");
            } else {
                ini.DeleteKey(w.section, w.key);
                fuzz::Check(!ini.ValueExists(w.section, w.key), "a deleted key is gone");
            }
            sections.push_back(w.section);
            continue;
        }
        const std::string old = ini.ReadString(w.section, w.key, "\x01missing");
        try {
            ini.WriteString(w.section, w.key, w.value);
        } catch (const EIniFileError&) {
            fuzz::Check(ini.ReadString(w.section, w.key, "\x01missing") == old, "a refused write changes nothing");
            continue;
        }
        fuzz::Check(ini.ReadString(w.section, w.key, "") == utf8::FromFileBytes(w.value),
                    "a written value reads back at once, as text");
        taken.push_back(w);
        sections.push_back(w.section);
    }
    std::vector<std::string> expected;
    for (const Change& w : taken) expected.push_back(ini.ReadString(w.section, w.key, "\x01missing"));
    std::vector<std::vector<std::pair<std::string, std::string>>> inMemory;
    for (const std::string& s : sections) inMemory.push_back(ini.ReadSectionValues(s));

    try {
        ini.UpdateFile();
    } catch (const EIniFileError&) {
        return 0;
    }
    // Whatever the class writes is ini text, so it can be saved again.
    fuzz::Check(IsIniText(fuzz::ReadScratch(path)), "what a save writes is ini text");
    // Saved and read again, the file holds exactly what was in memory.
    TIniFile back(path);
    for (size_t i = 0; i < taken.size(); ++i)
        fuzz::Check(back.ReadString(taken[i].section, taken[i].key, "\x01missing") == expected[i],
                    "every value written reads back unchanged after a save");
    for (size_t i = 0; i < sections.size(); ++i)
        fuzz::Check(back.ReadSectionValues(sections[i]) == inMemory[i], "every section reads the same after a save");
    if (changes.empty())
        for (size_t i = 0; i < before.size(); ++i)
            fuzz::Check(inMemory[i] == before[i], "reading changes nothing");
    return 0;
}
