#include "profile/profiler.h"

#include "log/log.h"
#include "sys/sort.h"
#include "win32/clock.h"

namespace mirel {
namespace {

bool is_joined(Str whole, Str prefix, Str name) {
    return whole.size() == prefix.size() + name.size() && whole.starts_with(prefix) &&
           whole.ends_with(name);
}

// Microseconds as milliseconds with three decimals: 1234567 is "1234.567".
String as_ms(u64 us) {
    return format("{}.{:03}", us / 1000, us % 1000);
}

} // namespace

void Profiler::record(Str prefix, Str name, u64 duration_us) {
    Scope* scope = nullptr;
    for (Scope& known : scopes_) {
        if (is_joined(known.name.view(), prefix, name)) {
            scope = &known;
            break;
        }
    }
    if (!scope) {
        String joined(prefix);
        joined.append(name);
        scope = &scopes_.emplace();
        scope->name = std::move(joined);
    }
    scope->count += 1;
    scope->total += duration_us;
    if (duration_us < scope->min) scope->min = duration_us;
    if (duration_us > scope->max) scope->max = duration_us;
}

void Profiler::report(u64 now) {
    if (report_ms_ == 0 || scopes_.empty()) return;
    if (last_report_ == 0) {
        last_report_ = now;
        return;
    }
    if (now < last_report_ || now - last_report_ < report_ms_) return;
    last_report_ = now;
    Vec<Scope> taken = scopes_.take();
    sort(taken.data(), taken.size(), [](const Scope& a, const Scope& b) {
        if (a.total != b.total) return a.total > b.total;
        return a.name.view() < b.name.view();
    });
    log::write("profile: {} scope(s) (count, total, mean, min, max; ms)", taken.size());
    for (const Scope& scope : taken) {
        u64 mean = scope.count ? scope.total / scope.count : 0;
        u64 min = scope.count ? scope.min : 0;
        log::write("profile: {:<28} {:>6} {:>10} {:>9} {:>9} {:>9}", scope.name, scope.count,
                   as_ms(scope.total), as_ms(mean), as_ms(min), as_ms(scope.max));
    }
}

ProfileScope::ProfileScope(Profiler& profiler, Str prefix, Str name)
    : profiler_(profiler), prefix_(prefix), name_(name) {
    if (profiler_.enabled()) start_us_ = clock::now_us();
}

ProfileScope::~ProfileScope() {
    if (!profiler_.enabled()) return;
    u64 end_us = clock::now_us();
    profiler_.record(prefix_, name_, end_us > start_us_ ? end_us - start_us_ : 0);
}

} // namespace mirel
