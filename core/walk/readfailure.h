// What a failed request for an entry means. Every place that opens, reads
// or sizes an entry (the walks, the listing, the starting folder of a
// total) asks here, so that they all tell churn from a place that could not
// be read in the same way.
#ifndef VORLUND_CORE_WALK_READFAILURE_H
#define VORLUND_CORE_WALK_READFAILURE_H

#include <string>
#include <system_error>

namespace vorlund
{

// True when `error` says that the entry is gone, or was replaced by one of
// another kind, since its folder was read: churn, neither counted nor
// marked. False for every other failure (no permission, an I/O error, a
// share that dropped, ...): the entry could not be read, and what holds it
// is marked as short. `error` is errno on POSIX systems and the system's
// error code on Windows.
bool EntryVanished(int error);

// The same for the errors of std::filesystem.
bool EntryVanished(const std::error_code& error);

// The system's words for `error` ("Permission denied"), as du prints them.
std::string ErrorText(int error);

} // namespace vorlund

#endif
