/*
 * Copies argv byte for byte, with no decoding or re-encoding.
 */
#include "cli/commandline.h"

namespace vorlund
{

std::vector<std::string> CommandLine(int argc, char** argv)
{
    return std::vector<std::string>(argv, argv + argc);
}

} // namespace vorlund
