/*
 * Turns a header line of the form <name="value" ...> into a message that starts with the shown
 * file name and adds one "name: value" line per field. Pairs with an empty name or value are
 * dropped, and the input is first converted from its file bytes to text.
 */
#include "FileInformation.h"

#include "FilePath.h"
#include "Utf8.h"

namespace orvane {

std::string FileInformationText(const std::string& fileName, const std::string& headerLine) {
    if (headerLine.size() < 6 || headerLine.front() != '<' || headerLine.back() != '>') return "No information.";
    // Shown as text: a header written on the original platform is Windows-1252.
    std::string h = utf8::FromFileBytes(headerLine);
    std::string message = files::ShownPathText(fileName) + "\n";
    size_t before;
    // Each pass strips the leading '<' and space bytes, then cuts one name up to =" and one value
    // up to the next quote. Once a pass removes nothing, the loop stops. For example, <URL="a:23">
    // gives "URL: a:23"; the remaining ">" shrinks no further, which ends the loop.
    do {
        before = h.size();
        h.erase(0, h.find_first_not_of("< "));
        const size_t eq = h.find("=\"");
        if (eq == std::string::npos) continue;
        const std::string name = h.substr(0, eq);
        h.erase(0, eq + 2);
        const size_t quote = h.find('"');
        if (quote == std::string::npos) continue;
        const std::string value = h.substr(0, quote);
        h.erase(0, quote + 1);
        if (!name.empty() && !value.empty()) message += " \n" + name + ": " + value;
    } while (h.size() < before);
    return message;
}

} // namespace orvane
