// Runs a scenario's commands in a session: every step in order, every expectation checked.
// A failed expectation does not stop the run; all of them are reported, the first one named
// in the result.
#pragma once

#include "scenario/script.h"
#include "scenario/session.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sim::scenario {

struct RunOptions {
    bool echo = true;     // each step, with the game time it ran at
    bool show_log = true; // log lines as they appear
};

class Runner {
  public:
    using Output = std::function<void(std::string_view)>;
    Runner(Session& session, Output out, RunOptions options = {});

    // Runs `commands` of `file`; failures are "file:line: what".
    void run(const Script& script);
    // One command (the terminal's prompt); its failure, if any, is returned and also kept.
    Problem run_one(const Command& command, const std::string& file);

    const std::vector<std::string>& failures() const { return failures_; }
    int expectations() const { return expectations_; }
    // What the screen and `print` show.
    std::string values_text(const std::vector<GameValue>& only = {});
    std::string notifications_text(std::size_t last = 0);
    std::string log_text(int lines);
    std::string menu_text();

  private:
    Problem step(const Action& action);
    Problem check_menu(const ExpectMenu& e);
    void show_news();
    void say(const std::string& line);

    Session& session_;
    Output out_;
    RunOptions options_;
    std::vector<std::string> failures_;
    int expectations_ = 0;
    std::size_t notifications_seen_ = 0;
    std::size_t log_lines_seen_ = 0;
};

} // namespace sim::scenario
