#include "plistDate.h"

#include <charconv>
#include <ctime>

namespace {

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInMonth(int year, int month) {
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// One field of the parser: digits only (no sign, no spaces), and not so many that the value
// could overflow. Leading zeros are fine ("05").
bool readField(std::string_view text, int& out) {
    if (text.empty() || text.size() > 9) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const auto result = std::from_chars(text.data(), text.data() + text.size(), out);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

}  // namespace

plistDate plistDate::now() {
    // Only the calendar fields are copied: the value never goes back through time_t, so it
    // keeps exactly the wall-clock time the user saw.
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    plistDate d;
    if (localtime_r(&t, &local) == nullptr) return d;
    d.year = local.tm_year + 1900;
    d.month = local.tm_mon + 1;
    d.day = local.tm_mday;
    d.hour = local.tm_hour;
    d.minute = local.tm_min;
    // A leap second (tm_sec 60) is held as 59 so that the value stays a valid time.
    d.second = local.tm_sec > 59 ? 59 : local.tm_sec;
    return d;
}

bool plistDate::parseMonthDayYear(std::string_view text, plistDate& out) {
    // Exactly three fields, "M/D/Y"; a real day of the Gregorian calendar, years 1 to 9999
    // (what four digits of the date text can hold). Two-digit years are taken as written,
    // not moved into a century: the stored text is the only source of the year.
    const std::size_t first = text.find('/');
    if (first == std::string_view::npos) return false;
    const std::size_t second = text.find('/', first + 1);
    if (second == std::string_view::npos) return false;
    if (text.find('/', second + 1) != std::string_view::npos) return false;

    int month = 0;
    int day = 0;
    int year = 0;
    if (!readField(text.substr(0, first), month)) return false;
    if (!readField(text.substr(first + 1, second - first - 1), day)) return false;
    if (!readField(text.substr(second + 1), year)) return false;
    if (year < 1 || year > 9999 || month < 1 || month > 12) return false;
    if (day < 1 || day > daysInMonth(year, month)) return false;

    out = plistDate{};
    out.year = year;
    out.month = month;
    out.day = day;
    return true;
}
