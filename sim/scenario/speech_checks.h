// What a scenario reads of the speech host's drawing: the last frame the speech movie took,
// item by item, and the game's own subtitle display; and the checks on them.
#pragma once

#include "scenario/script.h"
#include "scenario/session.h"

#include <string>

namespace sim::game {
class GameModel;
}

namespace sim::scenario {

// `print speech`: one line per item of the last frame, or why there is none.
std::string speech_text(const game::GameModel& model);
// `print subtitles`: what the game's subtitle display shows now.
std::string subtitles_text(const game::GameModel& model);

Problem check_speech(const game::GameModel& model, const ExpectSpeech& e);

} // namespace sim::scenario
