// A menu source for tests: its root page and its answers to events come from the test, and
// every call it receives is recorded as one line of text.
#pragma once

#include "mirel/mod.h"

#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {

struct MenuScript {
    // The root page; a page "Root" with rows "a" and "b" when unset.
    std::function<Result<Page>()> root;
    // Runs after the event is recorded; success when unset.
    std::function<Status(PageStack&, const MenuEvent&)> on_event;
    // Runs after `on_event`, for handlers that use the mod's context (a prompt, say).
    std::function<Status(ModContext&, const MenuEvent&)> on_event_with_context;
    // "Activated 7 1", "Toggled 7 0 on", "SearchChanged 7 ab", "Closed", "on_closed", ...
    std::vector<std::string> calls;
    int while_open = 0;
    bool destroyed = false; // the runtime let go of the source
};

// "Highlighted 3 4": the kind, then the page id and the fields the kind carries.
std::string describe(const MenuEvent& event);

// Rows named by `labels`, all buttons.
Vec<Row> button_rows(std::initializer_list<const char*> labels);
Vec<Row> numbered_rows(int count);

// A source that follows `script`, which must outlive it.
Box<MenuSource> scripted_menu(MenuScript& script);

} // namespace mirel::testing
