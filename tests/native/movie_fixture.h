// A stand-in game with its movie store behind the module, the module's position among the
// mods the host loads, and the log lines written since the test began.
#pragma once

#include "game_fixture.h"

#include "engine/movie_store.h"

#include <cstring>
#include <string>
#include <vector>

namespace mirel::testing {

class MovieTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        std::memcpy(&saved_position_, link_bytes() + 0x2C, 4);
        attach();
    }
    void TearDown() override {
        for (const auto& e : image->model().protocol_errors) ADD_FAILURE() << e;
        std::memcpy(link_bytes() + 0x2C, &saved_position_, 4);
        GameTest::TearDown();
    }

    void set_mod_position(std::uint16_t index, std::uint16_t count) {
        std::uint32_t word = std::uint32_t(count) << 16 | index;
        std::memcpy(link_bytes() + 0x2C, &word, 4);
    }

    sim::game::MovieStore& store() { return image->model().movie_store; }

    // The log's messages, without the "mirel: " prefix, the time column and the line end.
    std::vector<std::string> log_lines() const {
        std::vector<std::string> lines;
        for (std::string line : host().debug_output()) {
            std::size_t end = line.find("] ");
            if (end != std::string::npos) line = line.substr(end + 2);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // Lines since the last call.
    std::vector<std::string> new_lines() {
        std::vector<std::string> all = log_lines();
        std::vector<std::string> fresh(all.begin() + std::ptrdiff_t(std::min(seen_, all.size())),
                                       all.end());
        seen_ = all.size();
        return fresh;
    }

    engine::MovieShelf shelf;

  private:
    std::uint32_t saved_position_ = 0;
    std::size_t seen_ = 0;
};

} // namespace mirel::testing
