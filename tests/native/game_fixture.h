// A stand-in game image behind the module's link table, for the game-access tests.
#pragma once

#include "engine/fixed_build.h"
#include "game/image.h"
#include "log/log.h"
#include "module_fixture.h"
#include "runtime/module_state.h"
#include "sys/link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {

class GameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        module::recreate_state_for_tests();
        use_host_services();
        MIREL_GAME_TABLE = 0;
        host().clear_debug_output();
    }

    void TearDown() override {
        sim::Host::set_game_base(link_bytes(), 0);
        sim::Host::set_build_stamp(link_bytes(), measured_build_stamp);
        MIREL_GAME_TABLE = 0;
        module::recreate_state_for_tests();
        use_host_services();
    }

    static unsigned char* link_bytes() { return reinterpret_cast<unsigned char*>(&MIREL_LINK); }

    // Makes `image` the game the module sees.
    sim::game::GameImage& attach(std::unique_ptr<sim::game::GameImage> fresh) {
        image = std::move(fresh);
        sim::Host::set_game_base(link_bytes(), image->base());
        return *image;
    }
    sim::game::GameImage& attach(const sim::game::ImageOptions& options = {}) {
        return attach(std::make_unique<sim::game::GameImage>(options));
    }

    void publish(const sim::game::GameTableData& table) {
        MIREL_GAME_TABLE = reinterpret_cast<u64>(&table);
        link::check_game_table(MIREL_GAME_TABLE);
    }

    // The mod's lines in the debugger output since the last clear, from "durvik:" on.
    std::vector<std::string> lines() const {
        std::vector<std::string> out;
        for (std::string line : host().debug_output()) {
            auto at = line.find("durvik:");
            if (at == std::string::npos) continue;
            line = line.substr(at);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            out.push_back(line);
        }
        return out;
    }

    int debug_lines_containing(const std::string& text) const {
        int n = 0;
        for (const auto& line : host().debug_output()) n += line.find(text) != std::string::npos;
        return n;
    }

    std::unique_ptr<sim::game::GameImage> image;
};

} // namespace mirel::testing
