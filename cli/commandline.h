// The command line as typed, as the file system's bytes: one source file
// per platform.
#ifndef VORLUND_CLI_COMMANDLINE_H
#define VORLUND_CLI_COMMANDLINE_H

#include <string>
#include <vector>

namespace vorlund
{

// The program's arguments, its name first: POSIX systems hand them as
// bytes already; on Windows main's are in the system's code page, which
// cannot hold every name, and they are read again as typed, in WTF-8, as
// the walk takes paths.
std::vector<std::string> CommandLine(int argc, char** argv);

} // namespace vorlund

#endif
