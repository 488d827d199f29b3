// A date as the property-list library keeps it: its own calendar fields, never passed through
// time_t or mktime (which shift times that fall into a daylight-saving gap).
#pragma once

#include <compare>
#include <string_view>

struct plistDate {
    int year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;

    // The current local date and time: the default value of a date.
    static plistDate now();
    // The month/day/year parser: accepts "M/D/Y" with a real calendar day, time 00:00:00.
    static bool parseMonthDayYear(std::string_view text, plistDate& out);

    friend bool operator==(const plistDate&, const plistDate&) = default;
};
