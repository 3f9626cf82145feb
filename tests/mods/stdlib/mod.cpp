// A mod written with the standard library's containers, strings and algorithms, for the
// end-to-end tests of what a mod may use: `work` logs what they computed, the unload hook
// logs once more, and the other actions break a library check on purpose.
#include "mirel/mod.h"

#include <algorithm>
#include <array>
#include <memory>
#include <numeric>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace {

mirel::Str view(const std::string& s) {
    return mirel::Str(s.data(), s.size());
}

std::optional<std::size_t> position_of(std::string_view text, std::string_view word) {
    std::size_t at = text.find(word);
    if (at == std::string_view::npos) return std::nullopt;
    return at;
}

int sum(std::span<const int> values) {
    return std::accumulate(values.begin(), values.end(), 0);
}

// More aligned than the host's allocator promises.
struct alignas(64) Wide {
    int value;
};

mirel::Status work(mirel::ModContext& ctx) {
    std::vector<int> numbers = {5, 3, 8, 1, 3, 2};
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    std::string sorted;
    for (int n : numbers) sorted += (sorted.empty() ? "" : " ") + std::to_string(n);

    std::array<std::string_view, 3> words = {"alpha", "beta", "gamma"};
    std::string joined;
    for (std::string_view w : words) joined.append(w).push_back('-');
    joined.pop_back();
    std::optional<std::size_t> beta = position_of(joined, "beta");
    std::optional<std::size_t> delta = position_of(joined, "delta");

    // Grown one at a time, past the sizes that fit in the string's own bytes.
    std::string long_text;
    for (int i = 0; i < 100; ++i) long_text += char('a' + i % 26);

    // Blocks of their own: one aligned by chance would hide nothing.
    std::vector<std::unique_ptr<Wide>> wide;
    for (int i = 0; i < 8; ++i) wide.push_back(std::make_unique<Wide>(Wide{i}));
    bool aligned = std::all_of(wide.begin(), wide.end(), [](const std::unique_ptr<Wide>& w) {
        return reinterpret_cast<std::uintptr_t>(w.get()) % alignof(Wide) == 0;
    });

    ctx.log("stdlib: sorted {}", view(sorted));
    ctx.log("stdlib: joined `{}`, beta at {}, delta {}", view(joined), beta.value_or(99),
            delta ? "found" : "absent");
    ctx.log("stdlib: sum {}, longest {} bytes, last `{}`", sum(numbers), long_text.size(),
            long_text.back());
    ctx.log("stdlib: {} wide values, aligned {}", wide.size(), aligned);

    // Asks for a temporary buffer through the nothrow operator new.
    std::vector<std::string> by_length = {"ccc", "a", "bb", "d", "ee"};
    std::stable_sort(
        by_length.begin(), by_length.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    std::string stable;
    for (const std::string& w : by_length) stable += w;
    ctx.log("stdlib: by length {}", view(stable));

    std::wstring greeting = L"wide ";
    greeting += greeting.size() > 3 ? L"text" : L"";
    ctx.log("stdlib: wide text of {}, `t` at {}", greeting.size(), greeting.find(L't'));

    // Captured state of the framework's callbacks may hold the library's containers too.
    ctx.timers().after(
        10,
        [parts = std::vector<std::string>{"timer", "ran"}](mirel::ModContext& c) -> mirel::Status {
            c.log("stdlib: {} {}", view(parts[0]), view(parts[1]));
            return {};
        });
    return {};
}

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("work", &work);
    // Each breaks one of the library's checks: the module must end with a line naming the
    // mod and the check, not run on.
    mod.add_action("at_past_the_end", [](mirel::ModContext& ctx) -> mirel::Status {
        std::vector<int> three = {1, 2, 3};
        ctx.log("stdlib: {}", three.at(7));
        return {};
    });
    mod.add_action("reserve_past_max_size", [](mirel::ModContext& ctx) -> mirel::Status {
        std::vector<int> v;
        v.reserve(v.max_size() + 1);
        ctx.log("stdlib: reserved {}", v.capacity());
        return {};
    });
    mod.add_action("reserve_too_much", [](mirel::ModContext& ctx) -> mirel::Status {
        std::vector<char> huge;
        huge.reserve(std::size_t(1) << 62);
        ctx.log("stdlib: reserved {}", huge.capacity());
        return {};
    });
    mod.add_action("substr_past_the_end", [](mirel::ModContext& ctx) -> mirel::Status {
        std::string text = "short";
        ctx.log("stdlib: {}", view(text.substr(9)));
        return {};
    });
    mod.add_action("empty_optional", [](mirel::ModContext& ctx) -> mirel::Status {
        std::optional<int> none;
        ctx.log("stdlib: {}", none.value());
        return {};
    });
    mod.on_unload([](mirel::ModContext& ctx) -> mirel::Status {
        std::vector<std::string> parts = {"unloaded", "with", "strings"};
        std::reverse(parts.begin(), parts.end());
        std::string line;
        for (const std::string& p : parts) line += p + ' ';
        ctx.log("stdlib: {}", view(line));
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-stdlib", "1.0", &set_up};
