#include "FileError.h"

#include <cstring>

namespace orvane::files {

std::string SystemWords(int error) {
    char buf[256];
    // The GNU strerror_r: the words may be a static string instead of buf.
    return ::strerror_r(error, buf, sizeof buf);
}

} // namespace orvane::files
