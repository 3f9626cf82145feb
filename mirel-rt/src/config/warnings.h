// The warnings start-up collects while it reads the configuration and the mod's registrations,
// in the order they arise. A file of bad lines would otherwise cost a log line each on the
// game's thread, so past the first hundred of one source they are only counted, and one line
// says how many more there were.
#pragma once

#include "sys/format.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::config {

class Warnings {
  public:
    static constexpr usize listed_per_source = 100;

    // Runs `add_them` with every warning it adds counted against `source` (a file's name, a
    // section); one line after them counts those that were not listed.
    template <typename F>
    void about(Str source, F&& add_them) {
        begin(source);
        add_them();
        end();
    }

    // Formatted only when it will be listed.
    template <typename... Args>
    void add(Str tmpl, const Args&... args) {
        static_assert(sizeof...(Args) > 0, "a warning without arguments: push it");
        const FormatArg list[] = {FormatArg(args)...};
        add_formatted(tmpl, list, sizeof...(Args));
    }
    void push(String warning) {
        if (note_one()) lines_.push(std::move(warning));
    }
    // `count` problems of the current source that are known only by their number.
    void count_unlisted(usize count);

    // What goes to the log, each line as "config: {line}".
    const Vec<String>& lines() const { return lines_; }
    // Every problem, listed or not; the lines that count others are none.
    usize problems() const { return problems_; }
    bool empty() const { return problems_ == 0; }

  private:
    void begin(Str source);
    void end();
    // Counts a problem; whether it is listed.
    bool note_one();
    void add_formatted(Str tmpl, const FormatArg* args, usize count);

    Vec<String> lines_;
    usize problems_ = 0;
    bool in_source_ = false;
    Str source_;
    usize source_problems_ = 0;
};

} // namespace mirel::config
