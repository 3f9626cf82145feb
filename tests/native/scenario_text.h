// Running a scenario written inline in a test, as the file "s.txt": a line that does not parse
// fails the test and nothing runs.
#pragma once

#include "scenario/runner.h"
#include "scenario/script.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

namespace mirel::testing {

// Whether the text parsed and ran; its failed expectations are the runner's.
inline bool run_scenario_text(sim::scenario::Runner& runner, const std::string& text) {
    auto parsed = sim::scenario::parse_script(text, "s.txt");
    if (auto* error = std::get_if<sim::scenario::ParseError>(&parsed)) {
        ADD_FAILURE() << error->line << ": " << error->message;
        return false;
    }
    runner.run(std::get<sim::scenario::Script>(parsed));
    return true;
}

} // namespace mirel::testing
