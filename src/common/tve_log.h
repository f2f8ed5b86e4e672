// One-line text log of the loading steps, appended to "loading.log". The
// start-up switches it off before its first line, so a normal run writes nothing.
#pragma once

#include <string>

extern bool log_enabled;  // true after log_init; demo_start clears it

void log_init();
void log_write(const std::string& message);
