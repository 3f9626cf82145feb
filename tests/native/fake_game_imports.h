// The game's import slots in memory. The link table's game image base is set so that the
// slot offsets of the measured build (and nearby ones for game tables) fall inside a small
// buffer; each slot holds what the Windows loader would have put there.
#pragma once

#include "sys/link.h"

#include <cstdint>
#include <vector>

namespace mirel::testing {

class FakeGameImports {
  public:
    static constexpr std::uint32_t first_offset = 0x6793000;
    static constexpr std::uint32_t span = 0x1000;

    // Installs the host's services, the measured build stamp and this image base; forgets
    // the accepted game table and every resolved function.
    FakeGameImports();
    ~FakeGameImports();
    FakeGameImports(const FakeGameImports&) = delete;
    FakeGameImports& operator=(const FakeGameImports&) = delete;

    std::uint64_t base() const;
    void set_slot(std::uint32_t offset, const void* value);
    void set_slot(std::uint32_t offset, std::uint64_t value);

    // The measured build's slot of the game-import function `index` (game table order).
    static std::uint32_t measured_slot(std::size_t index);
    static const char* const names[12];

    // A game table with the given slot offsets, accepted as the host's.
    void publish_game_table(const std::uint32_t (&offsets)[12]);

  private:
    std::vector<std::uint8_t> slots_;
    GameTable table_ = {};
};

} // namespace mirel::testing
