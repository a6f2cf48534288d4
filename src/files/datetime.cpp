/*
 * Reads local time through the platform's reentrant call, so no static buffer is shared between
 * threads, and formats dates and stamps.
 */
#include "files/datetime.h"

#include <cstdio>
#include <ctime>

namespace tw {

LocalDateTime CurrentLocalDateTime() {
    return LocalDateTimeAt(std::time(nullptr));
}

LocalDateTime LocalDateTimeAt(std::time_t moment) {
    std::tm parts{};
#if defined(_WIN32)
    localtime_s(&parts, &moment);
#else
    localtime_r(&moment, &parts);
#endif
    LocalDateTime t;
    // std::tm counts years from 1900 and months from 0.
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    return t;
}

std::string DateText(const LocalDateTime &t) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
    return text;
}

std::string DateTimeStampText(const LocalDateTime &t) {
    char text[64];
    // The leading space is the separator between the date and the time.
    std::snprintf(text, sizeof text, " %02d-%02d-%02d", t.hour, t.minute, t.second);
    return DateText(t) + text;
}

} // namespace tw
