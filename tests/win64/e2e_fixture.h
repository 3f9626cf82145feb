// End-to-end tests load the real DLL the way a host does: by LoadLibrary, or mapped by hand
// (sections, relocations, exports; no import resolution). Every test gets a fresh copy.
#pragma once

#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

enum class LoadMethod { WindowsLoader, HandMapped };

sim::Host& host();

// The folder of the test program, with its trailing separator: the mods and stand-ins sit there.
std::string test_program_dir();

// A fresh copy of `dll` (beside the test program, without ".dll"), loaded by `method`.
sim::ModuleImage load_fresh_copy(LoadMethod method, const std::string& dll = "mirel-durvik");

// Lines of a log file in the game folder, without the time column.
std::vector<std::string> log_messages(const std::string& file = "mirel.log");
bool contains(const std::vector<std::string>& lines, const std::string& text);

class DllTest : public ::testing::TestWithParam<LoadMethod> {
  protected:
    void SetUp() override;
    // Another copy of the module in this process (a second mod of the host).
    std::unique_ptr<sim::ModCopy> another_copy();

    std::unique_ptr<sim::ModCopy> mod;
};

std::string method_name(const ::testing::TestParamInfo<LoadMethod>& info);

// Holds the module's re-entrancy flag from another thread: that thread's input call blocks
// in its first clock read until release().
class HeldCall {
  public:
    explicit HeldCall(sim::ModCopy& mod);
    ~HeldCall() { release(); }
    void release();

  private:
    std::thread thread_;
};

} // namespace e2e
