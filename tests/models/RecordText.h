#pragma once
// A record written out as one line of text, so that a test can state a whole reading's result at
// once. Only what differs from a fresh record is written: absent texts, lists, dictionaries and
// records and zero integers are left out, so "" and absent stay apart.
//
//   {Films=[{Id="1",Title="A"},null],TotalPages=12,GenreFilms=map("Drama"=[],"Other"=null)}

#include <memory>
#include <string>

#include "models/ApiResponse.h"
#include "models/DetailedMovieResponse.h"

namespace Pellumar::Tests {

// "no record" for an empty pointer.
std::string RecordText(const std::shared_ptr<Models::ApiResponse>& record);
std::string RecordText(const std::shared_ptr<Models::DetailedMovieResponse>& record);

} // namespace Pellumar::Tests
