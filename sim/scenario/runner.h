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
    std::string help_text();
    std::string images_text();
    std::string bus_text(int last_events);
    // The last `lines` lines of the log of `mod` (the first mod's when empty).
    std::string log_text(int lines, const std::string& mod = "");
    std::string menu_text();

  private:
    Problem step(const Action& action);
    Problem run_step(const Config& c);
    Problem run_step(const WriteFile& f);
    Problem run_step(const Frames& f);
    Problem run_step(const Wait& w);
    Problem run_step(const Key& k);
    Problem run_step(const Pad& p);
    Problem run_step(const Queue& q);
    Problem run_step(const GameChange& g);
    Problem run_step(const Train& t);
    Problem run_step(const SetValue& s);
    Problem run_step(const AddStat& a);
    Problem run_step(const WorldChange& w);
    Problem run_step(const SceneChange& c);
    Problem run_step(const Unload&);
    Problem run_step(const Restart&);
    Problem run_step(const Print& p);
    Problem run_step(const ExpectLog& e);
    Problem run_step(const ExpectNotification& e);
    Problem run_step(const ExpectHelp& e);
    Problem run_step(const ExpectImage& e);
    Problem run_step(const ExpectValue& e);
    Problem run_step(const ExpectMenu& e);
    Problem run_step(const ExpectSpeech& e);
    void show_news();
    std::string statuses(const std::vector<std::int32_t>& status) const;
    std::string no_such_mod(const std::string& name) const;
    void say(const std::string& line);

    Session& session_;
    Output out_;
    RunOptions options_;
    std::vector<std::string> failures_;
    int expectations_ = 0;
    std::size_t notifications_seen_ = 0;
    // What the help-text box held when last reported.
    std::optional<std::string> help_seen_;
    std::vector<std::size_t> log_lines_seen_; // by mod
};

} // namespace sim::scenario
