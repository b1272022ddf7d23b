#pragma once
// The whole process in a locale whose decimal separator is a comma
// (de_DE.UTF-8), as the application object leaves it at start on a German
// desktop, for as long as the object lives; the locale the process had comes
// back when it goes. The machine's own de_DE.UTF-8 is taken when it has one,
// else the one the build made with localedef in a folder of its own.
#include <string>

namespace orvane::test {

class DecimalCommaLocale {
public:
    DecimalCommaLocale();
    ~DecimalCommaLocale();
    DecimalCommaLocale(const DecimalCommaLocale&) = delete;
    DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

    // True once the process writes "%.1f" of 1.5 as "1,5"; Error() says why not.
    bool Active() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

private:
    std::string saved_;
    std::string error_;
};

} // namespace orvane::test
