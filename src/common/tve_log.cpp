// The loading log: one line per call, "time : message", appended to
// "loading.log" and closed again at once.
#include "common/tve_log.h"

#include <ctime>

#include "platform/pf_files.h"

bool log_enabled = false;

void log_init() { log_enabled = true; }

namespace {

// The local time of day in the long time format of the program's locale,
// which is the C locale: hours, minutes and seconds.
std::string time_text() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    size_t n = std::strftime(text, sizeof text, "%X", &local);
    return std::string(text, n);
}

}  // namespace

void log_write(const std::string& message) {
    if (!log_enabled) return;
    text_append_line("loading.log", time_text() + " : " + message);
}
