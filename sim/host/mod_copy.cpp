#include "host/mod_copy.h"

namespace sim {

void ModCopy::connect(std::uint16_t index, std::uint16_t count, bool ready) {
    host_.fill_link(image_.link, index, count, ready);
    Host::set_game_input(image_.link, reinterpret_cast<void*>(&sim_game_input_routine));
}

std::uint64_t ModCopy::input_call(const ArgumentRegisters& regs) {
    return sim_call_with_registers(image_.input_hook, &regs);
}

std::uint64_t ModCopy::frame(std::uint64_t ms) {
    host_.advance_ms(ms);
    return input_call();
}

const char* ModCopy::queue_status_text(std::int32_t status) {
    switch (status) {
    case 0:
        return "queued";
    case -1:
        return "no such action";
    case -2:
        return "runtime stopped";
    case -3:
        return "not started";
    case -4:
        return "not UTF-8";
    case -5:
        return "the queue is full";
    default:
        return "unknown status";
    }
}

} // namespace sim
