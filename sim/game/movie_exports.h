// The movie store's entries as the stand-in game image exports them ("mirel_movie_*"): the
// functions the module calls, acting on the current model's store.
#pragma once

#include <vector>

namespace sim::game {

struct MovieExportFunction {
    const char* name;
    void* target;
};
const std::vector<MovieExportFunction>& movie_export_functions();

} // namespace sim::game
