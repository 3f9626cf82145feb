// What the benchmarks of this program share: one host, and a module that each benchmark sets
// up afresh and leaves as it found it, so that the order they run in does not matter.
#pragma once

#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"
#include "mirel/mod.h"

namespace bench {

// Set by --small_inputs: the benchmarks of large inputs take about a hundredth of them, so
// that a run of every benchmark, which checks that each one runs and finds what it measures,
// takes seconds also under the sanitizers. Its figures are not the ones to quote.
bool small_inputs();
void use_small_inputs();

// The host of the whole program. The module's services reach the host created last, so there
// is only this one. Never destroyed: module memory may still be released while the program
// exits.
sim::Host& host();

// The linked module made afresh for `mod` (durvik when null) over an empty game folder, its
// link table holding the host's services and no game image, game table or host configuration
// of an earlier benchmark. The destructor does the same again: a game image a benchmark made
// is gone by the time the next one starts, and nothing may still point into it.
class BenchModule {
  public:
    explicit BenchModule(const mirel::ModEntry* mod = nullptr);
    ~BenchModule();
    BenchModule(const BenchModule&) = delete;
    BenchModule& operator=(const BenchModule&) = delete;

    sim::ModCopy& copy() { return copy_; }
    sim::ModCopy* operator->() { return &copy_; }

  private:
    sim::ModCopy copy_;
};

} // namespace bench
