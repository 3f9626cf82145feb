#include "host/loader.h"

#include <cstdint>

extern "C" {
extern unsigned char MIREL_LINK[];
extern std::uint64_t MIREL_GAME_TABLE;
SIM_MSABI void mirel_early_init(std::uint64_t, std::uint64_t);
SIM_MSABI void mirel_input_hook();
SIM_MSABI std::int32_t mirel_queue_action(const char*, std::uint64_t);
SIM_MSABI std::int32_t mirel_unload();
}

namespace mirel {
struct ModEntry;
namespace module {
void recreate_state_for_tests(const ModEntry* mod);
}
} // namespace mirel

namespace sim {

ModuleImage linked_module() {
    ModuleImage image;
    image.link = MIREL_LINK;
    image.game_table = &MIREL_GAME_TABLE;
    image.early_init = &mirel_early_init;
    image.input_hook = reinterpret_cast<void*>(&mirel_input_hook);
    image.queue_action = &mirel_queue_action;
    image.unload = &mirel_unload;
    return image;
}

ModuleImage fresh_linked_module() {
    mirel::module::recreate_state_for_tests(nullptr);
    return linked_module();
}

} // namespace sim
