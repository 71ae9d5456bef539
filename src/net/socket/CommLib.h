#pragma once
// Start-up of the socket library and the text of the last socket error.

// Prepares the process for socket use; always true on this platform (the only set-up needed is that
// no send may raise SIGPIPE, which every send asks for itself with MSG_NOSIGNAL).
bool mt_comm_lib_initialize();

// The system's text for the last socket error (errno), in a static buffer.
const char* mtFormatSocketError();

// Prints a socket failure as "<what>\n" and the error text as "%s\n\n" to standard output.
void mtPrintSocketFailure(const char* what);
