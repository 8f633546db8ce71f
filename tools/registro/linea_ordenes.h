// The registry editor's command line: import and export of REGEDIT4 files,
// and single values read, written and deleted.
#pragma once

#include <string>
#include <vector>

namespace regedit {

// The registry editor's command line (arguments after the program name, as
// the host gives them: UTF-8). Writes what it shows to `out` and its
// messages to `err`; answers the exit status: 0 done, 1 failed, 2 misused.
int runCommandLine(const std::vector<std::string>& arguments, std::string* out, std::string* err);

} // namespace regedit
