#pragma once
// One reading of the local clock, and the date texts that folder names are built from.
// The clock is read by the caller and passed in, so that every name of one operation comes
// from the same reading.

#include <ctime>
#include <string>

namespace tw {

struct LocalDateTime {
    int year = 2000;
    int month = 1; // 1-12
    int day = 1;   // 1-31
    int hour = 0;  // 0-23
    int minute = 0;
    int second = 0;
};

// Reads the local clock once.
LocalDateTime CurrentLocalDateTime();
// A moment (such as a file's modification time) as local date and time.
LocalDateTime LocalDateTimeAt(std::time_t moment);

// "YYYY-MM-DD", the program's short date format.
std::string DateText(const LocalDateTime &t);

// "YYYY-MM-DD hh-nn-ss", the stamp of a folder of saved patches.
std::string DateTimeStampText(const LocalDateTime &t);

} // namespace tw
