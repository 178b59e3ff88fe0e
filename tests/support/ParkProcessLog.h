#pragma once

// Points the process log at the system's temporary directory with a verbosity that lets no record through, so
// that no log file stays open in a test's scratch directories and they can be removed for good (an open log file
// would be collected into its directory at exit, creating it again).
void ParkProcessLog();
