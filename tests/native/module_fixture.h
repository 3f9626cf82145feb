// A fresh copy of the module with the stand-in host behind its link table.
#pragma once

#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"
#include "runtime/module_state.h"
#include "sys/link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace mirel::testing {

// The host of the whole test program, created on first use.
sim::Host& host();

// Installs the host's services in the module's link table without starting anything, so
// that code under test can allocate, lock and log.
void use_host_services();

class ModuleTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    // The mod that start-up sets up; the linked durvik mod unless a test brings its own.
    virtual const ModEntry* mod_under_test() const { return nullptr; }

    // Every line of the log file as written, without the time column.
    std::vector<std::string> log_messages(const std::string& file = "mirel.log") const;
    std::vector<std::string> debug_lines() const { return host().debug_output(); }
    std::string game_path(const std::string& name) const { return host().game_dir() + name; }

    sim::ModCopy mod{host(), sim::linked_module()};
};

} // namespace mirel::testing
