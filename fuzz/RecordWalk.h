#pragma once
// Every field of a reading's record written out as one canonical text: a fuzz target that builds it
// touches all that the reading made, and two readings compare equal exactly when their texts do.

#include <string>

#include "models/ApiResponse.h"
#include "models/DetailedMovieResponse.h"

namespace Pellumar::Fuzz {

// "-" for no record. Texts are written with their length, so no two records share a dump.
std::string Dump(const Models::ApiResponse* response);
std::string Dump(const Models::DetailedMovieResponse* response);

// Stops the process with the message when the condition does not hold; libFuzzer keeps the input.
void Check(bool condition, const char* what);

} // namespace Pellumar::Fuzz
