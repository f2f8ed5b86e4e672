// Interrupt, termination and hang-up as a request to close: the programs end
// the way closing their window does, through the loop's end and the teardown
// that gives the desktop its display mode back.
#pragma once

// Handlers for SIGINT, SIGTERM and SIGHUP that only note the signal; the
// message queue turns the note into a close request of every window. A signal
// that was ignored when the process started (as nohup leaves SIGHUP) stays
// ignored.
void sig_install_close_handlers();

// True once for the signals noted since the last call.
bool sig_take_close_request();
