/*
 * Counts problems in total and per source, and stores lines only up to the limit for the current
 * source. `begin` resets the per-source count and `end` turns the excess into one closing line, so
 * sources must not nest.
 */
#include "config/warnings.h"

#include "sys/fatal.h"

namespace mirel::config {
namespace {

constexpr Str not_listed = "{} more problem(s) in {} not listed";

} // namespace

void Warnings::begin(Str source) {
    MIREL_CHECK(!in_source_, "warning sources nested");
    in_source_ = true;
    source_ = source;
    source_problems_ = 0;
}

void Warnings::end() {
    MIREL_CHECK(in_source_, "warning source ended twice");
    // With 130 problems, 100 are listed and the line says 30 more.
    if (source_problems_ > listed_per_source)
        lines_.push(format(not_listed, source_problems_ - listed_per_source, source_));
    in_source_ = false;
}

bool Warnings::note_one() {
    ++problems_;
    // Outside a source there is no limit, so the warning is listed.
    if (!in_source_) return true;
    return ++source_problems_ <= listed_per_source;
}

void Warnings::add_formatted(Str tmpl, const FormatArg* args, usize count) {
    if (!note_one()) return;
    String line;
    format_args(line, tmpl, args, count);
    lines_.push(std::move(line));
}

void Warnings::count_unlisted(usize count) {
    MIREL_CHECK(in_source_, "unlisted warnings without a source");
    problems_ += count;
    // Counted as met after the listed ones: the parser keeps the first errors of a text.
    source_problems_ += count;
}

} // namespace mirel::config
