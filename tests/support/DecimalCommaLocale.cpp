/*
 * Switches the whole process to a German UTF-8 locale, which writes decimals with a comma, and
 * puts the earlier locale back on destruction. If the machine lacks it, the constructor retries
 * with LOCPATH aimed at the build's locale folder, and records an error if both fail or the locale
 * does not print 1.5 as "1,5".
 */
#include "DecimalCommaLocale.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace orvane::test {
namespace {

constexpr const char* kName = "de_DE.UTF-8";

// setlocale with LOCPATH pointing at the build's own locales for the one call;
// the caller's LOCPATH (or its absence) is restored afterwards.
bool SetFromBuildFolder() {
    std::optional<std::string> saved;
    if (const char* p = std::getenv("LOCPATH")) saved = p;
    setenv("LOCPATH", ORVANE_TEST_LOCALE_DIR, 1);
    const bool ok = std::setlocale(LC_ALL, kName) != nullptr;
    if (saved) setenv("LOCPATH", saved->c_str(), 1);
    else unsetenv("LOCPATH");
    return ok;
}

} // namespace

DecimalCommaLocale::DecimalCommaLocale() {
    // The string setlocale returns may be overwritten by the next call, so it is copied first.
    if (const char* current = std::setlocale(LC_ALL, nullptr)) saved_ = current;
    if (!std::setlocale(LC_ALL, kName) && !SetFromBuildFolder()) {
        error_ = std::string(kName) + " is neither on this machine nor in " + ORVANE_TEST_LOCALE_DIR +
                 " (the build makes it there with localedef from the locales package; tools/deps.sh installs it)";
        return;
    }
    char text[16];
    // With "%.1f", a comma locale turns 1.5 into "1,5".
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    if (std::string(text) != "1,5") error_ = std::string(kName) + " writes 1.5 as " + text;
}

DecimalCommaLocale::~DecimalCommaLocale() {
    // An empty saved_ means the query failed, and the locale is then left as it is.
    if (!saved_.empty()) std::setlocale(LC_ALL, saved_.c_str());
}

} // namespace orvane::test
