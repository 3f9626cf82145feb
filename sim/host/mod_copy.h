// One loaded copy of a module, driven the way the host drives it.
#pragma once

#include "host/host.h"
#include "host/registers.h"

#include <string>
#include <string_view>

namespace sim {

class ModCopy {
  public:
    ModCopy(Host& host, ModuleImage image) : host_(host), image_(image) {}

    // Fills the link table: services, mod position, ready word, the recording game routine.
    void connect(std::uint16_t index = 0, std::uint16_t count = 1, bool ready = true);
    void set_host_config(std::string_view text) { Host::set_host_config(image_.link, text); }
    void set_build_stamp(std::uint32_t stamp) { Host::set_build_stamp(image_.link, stamp); }
    void set_game_base(std::uint64_t base) { Host::set_game_base(image_.link, base); }
    void publish_game_table(const void* table) {
        *image_.game_table = reinterpret_cast<std::uint64_t>(table);
    }
    // The game's folder functions, through its image base and game table.
    void use_game_folders(const GameFolders& folders) {
        set_game_base(folders.base());
        publish_game_table(folders.table());
    }

    void early_init() { image_.early_init(0, 0); }
    // One call of the game's cheat-input routine, through the module's detour.
    std::uint64_t input_call(const ArgumentRegisters& regs = {});
    // Advances the clock by `ms`, then makes one input call.
    std::uint64_t frame(std::uint64_t ms = 16);
    std::int32_t queue_action(std::string_view name) {
        return image_.queue_action(name.data(), name.size());
    }
    // What a status of `queue_action` means, in a few words.
    static const char* queue_status_text(std::int32_t status);
    std::int32_t unload() { return image_.unload(); }

    const ModuleImage& image() const { return image_; }
    unsigned char* link() const { return image_.link; }

  private:
    Host& host_;
    ModuleImage image_;
};

} // namespace sim
