#pragma once

#include <ostream>
#include <string>
#include <vector>

// zdtool's commands over the library code, without windows. Returns the exit code: 0 done,
// 1 failed (the message on err, no output file), 2 wrong usage (a usage line on err).
int RunZdTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
