/*
 * Turns seconds since 1970 into UTC texts, weekday numbers and half-hour numbers, and stores and
 * compares slots made of the last two. A moment comes either from gf_timeNow, which prefers the
 * replayed traffic's time, or from the computer's clock alone. The calendar text of gf_utcTimeText
 * is the common middle step: weekday, date and half-hour are cut out of it at fixed places, so its
 * layout cannot change without them. The stored slot is shared through one atomic word.
 */
#include "core/time_utils.h"
#include "core/log.h"
#include "core/text_utils.h"
#include "platform/win32/calendar.h"

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <ctime>
#include <stdexcept>

std::atomic<std::uint64_t> g_nowSlot{0};
std::atomic<bool> g_timeShiftOn{false};
double (*g_replayedTrafficTime)() = nullptr;

namespace {

// Report times outside these years are damaged data, not a replay moment.
constexpr double kEarliestReportTime = 946684800.0; // 2000-01-01
constexpr double kLatestReportTime = 4133980800.0;  // 2101-01-01

// Monday stands first, so index + 1 is the day number of a slot.
constexpr std::array<const char*, 7> kShortDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::int64_t lf_clockNow() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace

void gf_storeNowSlot(HalfHourSlot slot) {
    // Day 3 with half-hour 5 becomes 0x500000003. Relaxed order is enough to keep the two
    // together, because the whole slot travels in this one word.
    const std::uint64_t word = static_cast<std::uint64_t>(slot.day) |
                               (static_cast<std::uint64_t>(static_cast<std::uint32_t>(slot.hh)) << 32);
    g_nowSlot.store(word, std::memory_order_relaxed);
}

HalfHourSlot gf_loadNowSlot() {
    const std::uint64_t word = g_nowSlot.load(std::memory_order_relaxed);
    return {static_cast<std::uint32_t>(word & 0xFFFFFFFFu), static_cast<std::int32_t>(word >> 32)};
}

std::int64_t gf_timeNow(bool* simulated) {
    if (simulated)
        *simulated = false;
    // The pointer is copied once, so the null test and the call below use the same function.
    const auto replayed = g_replayedTrafficTime;
    if (replayed != nullptr && g_timeShiftOn.load(std::memory_order_relaxed)) {
        const double report = replayed();
        // The range is tested before the cast, since converting a double that the integer cannot
        // hold is undefined. A report that fails the test falls through to the clock, with
        // simulated still false.
        if (std::isfinite(report) && report >= kEarliestReportTime && report < kLatestReportTime) {
            const auto whole = static_cast<std::int64_t>(report);
            if (whole != 0) {
                if (simulated)
                    *simulated = true;
                return whole;
            }
        }
    }
    return lf_clockNow();
}

std::string gf_utcTimeText(std::int64_t time) {
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Sunday stands first here, unlike in kShortDays, because tm_wday counts from Sunday as 0.
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    // The fallback is the text of second 0 in the usual 24-character layout, so callers that cut
    // fields out of it still work.
    if (!win32::utcCalendar(t, tm))
        return "Thu Jan 01 00:00:00 1970";
    return fmt::format("{} {} {:02} {:02}:{:02}:{:02} {}", days[tm.tm_wday], months[tm.tm_mon], tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_year + 1900);
}

namespace {

// The "hh:mm:ss" field of a calendar text: 13 characters before its end.
std::string lf_timeOfDay(const std::string& calendar) {
    return calendar.substr(calendar.size() - 13, 8);
}

// The same field made without the calendar text, which is too long for a
// string's own buffer: the traffic tick's log lines take it several times
// a minute and so need no heap. A year of other than four digits moves the
// field in the calendar text; that rare text is made the long way.
std::string lf_timeOfDayOf(std::int64_t time) {
    const std::time_t t = static_cast<std::time_t>(time);
    std::tm tm{};
    if (!win32::utcCalendar(t, tm) || tm.tm_year + 1900 < 1000 || tm.tm_year + 1900 > 9999)
        return lf_timeOfDay(gf_utcTimeText(time));
    // The eight characters fill the array exactly and no terminator is written, so the string is
    // built from the length.
    char text[8];
    fmt::format_to_n(text, sizeof text, "{:02}:{:02}:{:02}", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return std::string(text, sizeof text);
}

} // namespace

std::string gf_logTimeStamp() {
    bool simulated = false;
    const std::string text = lf_timeOfDayOf(gf_timeNow(&simulated));
    return simulated ? "<<< " + text : text;
}

std::string gf_utcTimeTextNow() {
    return gf_utcTimeText(lf_clockNow());
}

std::string gf_utcClockText() {
    return lf_timeOfDayOf(lf_clockNow());
}

std::string lf_dateText() {
    const std::string text = gf_utcTimeText(lf_clockNow());
    // Month and day are the six characters from position 4, the year is the last four. The
    // zero-padded day keeps these places fixed.
    return text.substr(4, 6) + ", " + text.substr(text.size() - 4);
}

int gf_halfHourOf(std::int64_t time) {
    const std::string text = lf_timeOfDay(gf_utcTimeText(time));
    const int hours = (text[0] - '0') * 10 + (text[1] - '0');
    const int minutes = (text[3] - '0') * 10 + (text[4] - '0');
    // For 02:40:09 the hours are 2 and the minutes 40, which gives 2 * 2 + 1 = 5.
    return hours * 2 + (minutes >= 30 ? 1 : 0);
}

int gf_currentHalfHour() {
    return gf_halfHourOf(gf_timeNow()) % 48;
}

std::uint32_t lf_decodeDay(std::string_view text) {
    for (std::size_t i = 0; i < kShortDays.size(); ++i)
        if (text == kShortDays[i])
            return static_cast<std::uint32_t>(i + 1);
    gf_logLine(fmt::format("{}{}{}", "lf_decodeDay", " ?  ", text));
    return 0;
}

HalfHourSlot gf_currentDaySlot() {
    // The time is read once for both parts; two readings around midnight could pair the old day
    // with the new half-hour.
    const std::int64_t now = gf_timeNow();
    const std::string text = gf_utcTimeText(now);
    return {lf_decodeDay(std::string_view(text).substr(0, 3)), gf_halfHourOf(now) % 48};
}

const std::string& gf_dayName(std::uint32_t day) {
    // Built on first use; C++ makes the initialisation thread-safe.
    static const std::array<std::string, 9> names = {"wrong day", "Monday",   "Tuesday",
                                                     "Wednesday", "Thursday", "Friday",
                                                     "Saturday",  "Sunday",   "wrong day"};
    // The reference points into a static array, so callers may keep it while the program runs.
    return (day >= 1 && day <= 7) ? names[day] : names[0];
}

std::string gf_halfHourSlotText(HalfHourSlot slot) {
    return fmt::format("day={} hh={}", slot.day, slot.hh);
}

std::uint32_t gf_slotDistance(HalfHourSlot a, HalfHourSlot b) {
    // x is the later slot, y the earlier; Monday counts as later than Sunday
    // across the week's end.
    bool aLater;
    if (a.day == 1 && b.day == 7)
        aLater = true;
    else if (a.day == 7 && b.day == 1)
        aLater = false;
    else if (a.day != b.day)
        aLater = a.day > b.day;
    else
        aLater = a.hh >= b.hh;
    const HalfHourSlot x = aLater ? a : b;
    const HalfHourSlot y = aLater ? b : a;
    // Monday 00:30 (day 1, hh 1) against Sunday 23:30 (day 7, hh 47) gives -6 * 48 + 1 - 47 =
    // -334; adding the 336 half-hours of a week makes it 2.
    std::int64_t d = (static_cast<std::int64_t>(x.day) - static_cast<std::int64_t>(y.day)) * 48 + x.hh - y.hh;
    if (x.day == 1 && y.day == 7)
        d += 336;
    return static_cast<std::uint32_t>(d);
}

HalfHourSet lf_hours2bitset(std::string_view text) {
    // Declared outside the try block so that bits already set survive a bad piece: "3,99,5"
    // returns only bit 3, because 99 throws before 5 is read.
    HalfHourSet set;
    try {
        for (const std::string& piece : gf_splitComma(text)) {
            // Read as std::stoi reads it; its failure texts are what the log
            // has always shown.
            std::int32_t index = 0;
            if (const char* failure = gf_leadingInt(piece, index))
                throw std::invalid_argument(failure);
            if (index < 0 || index > 47)
                throw std::out_of_range("invalid bitset position");
            set.set(static_cast<std::size_t>(index));
        }
    } catch (const std::exception& e) {
        gf_logError(fmt::format("exception {} in lf_hours2bitset", e.what()));
    }
    return set;
}

std::string gf_bitsetToHours(const HalfHourSet& set) {
    std::string out;
    for (std::size_t i = 0; i < 48; ++i) {
        if (set.test(i)) {
            out += std::to_string(i);
            out += ',';
        }
    }
    // Drops the comma after the last number; an empty set has none, and pop_back on an empty
    // string is undefined.
    if (!out.empty())
        out.pop_back();
    return out;
}
