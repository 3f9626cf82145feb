// A test mod whose set-up each test writes, with handlers that record their runs.
#pragma once

#include "fake_windows.h"
#include "module_fixture.h"

#include "mirel/mod.h"

#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {

class ActionTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override;
    void SetUp() override;
    void TearDown() override;

    // What the next start-up's set-up does.
    static void set_up_with(std::function<void(ModDefinition&)> setup);
    // A handler that records "name" in `runs()` and returns `result` (success by default).
    static ActionHandler recorder(const std::string& name, std::function<Status()> result = {});
    static std::vector<std::string>& runs();

    // The log lines after the "mod: " line up to the thread line: the start-up's warnings
    // and the per-action lines.
    std::vector<std::string> binding_lines() const;
    // Log lines written since the last call.
    std::vector<std::string> new_log_lines();

    // One tick with these virtual keys down (and every other key up), `ms` after the last.
    void frame_with_keys(std::initializer_list<std::uint8_t> keys, std::uint64_t ms = 16);

    FakeWindows windows;
    std::size_t seen_lines_ = 0;
};

} // namespace mirel::testing
