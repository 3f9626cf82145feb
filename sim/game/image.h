// The stand-in game's executable image: one region at its own base with PE headers, code
// whose native handlers have the game's shape, a function table, jump thunks at the measured
// build's fixed addresses, the player global, entity pools and a game table to publish.
#pragma once

#include "game/model.h"
#include "game/natives.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sim::game {

// Relative addresses of everything the image holds.
namespace layout {
inline constexpr std::uint32_t image_size = 0x0B000000;
inline constexpr std::uint32_t pe_offset = 0x80;
inline constexpr std::uint32_t text_start = 0x1000, text_end = 0x5F40966;
inline constexpr std::uint32_t mirel_start = 0x5F41000, mirel_end = 0x6041000;
inline constexpr std::uint32_t data_start = 0x6041000, data_end = image_size;
inline constexpr std::uint32_t function_table = 0x0ABCF000;
inline constexpr std::uint32_t function_capacity = (image_size - function_table) / 12;
inline constexpr std::uint32_t player_pointer = 0x0AB56E38;
inline constexpr std::uint32_t ui_object_global = 0x078AEF28;
inline constexpr std::uint32_t pool_globals[entity_kind_count] = {
    0x0ABB6918, 0x0ABBE8C8, 0x0ABBE2E8, 0x0A9EC938, 0x0A4B9C40};
inline constexpr std::uint32_t pool_headers = 0x08000000; // 0x100 per pool
inline constexpr std::uint32_t pool_storage = 0x08100000; // 0x100000 per pool
inline constexpr std::uint32_t pool_flags = 0x08700000;   // 0x10000 per pool
inline constexpr std::uint32_t spare_start = 0x09000000, spare_end = 0x0A000000;
// The game's input tables, inside the spare area and kept free of other data.
inline constexpr std::uint32_t input_start = 0x09AB0000, input_end = 0x09AC0000;
inline constexpr std::uint32_t key_tables = 0x09AB17E8; // two of 256 bytes
inline constexpr std::uint32_t key_table_index = 0x09AB1AE8;
inline constexpr std::uint32_t pad_records = 0x09AB1CE0; // four of 0x4B0 bytes
inline constexpr std::uint32_t pad_record_size = 0x4B0;
inline constexpr std::uint32_t pad_record_class = 0x065F1CC0; // a live record's first 8 bytes
// The measured build's import slots of GetFileAttributesW, CreateDirectoryW, DeleteFileW and
// MoveFileExW, in that order.
inline constexpr std::uint32_t folder_import_slots[4] = {0x6793950, 0x67938F8, 0x6793908,
                                                         0x6793D88};
// Those of VirtualAlloc, VirtualQueryEx and GetCurrentProcess, which the inter-mod bus needs.
inline constexpr std::uint32_t memory_import_slots[3] = {0x6793A68, 0x6793A78, 0x67934A8};
inline constexpr std::uint32_t pool_records = 256;
inline constexpr std::uint32_t record_sizes[entity_kind_count] = {0x1E0, 0x300, 0x180, 0x100, 0x80};
inline constexpr std::uint32_t in_use_mask = 0x40000000;
inline constexpr std::uint32_t identity_bits = 0x07FE0000;
} // namespace layout

// How a generated handler is laid out. The defaults are the game's usual shape; the other
// values make the variants the scan must also accept, or (out of the game's range) decoys it
// must reject.
struct HandlerShape {
    std::uint32_t lead = 0;        // bytes before the argument-count compare (0..64 accepted)
    std::uint32_t gap = 0;         // bytes between the compare and the js (0 or 3 accepted)
    bool long_jump = false;        // js rel32 rather than js rel8
    bool block_before = false;     // the hash block lies before the handler
    bool block_in_data = false;    // the hash block lies outside the code range
    std::uint32_t load_offset = 0; // bytes before the hash load in its block (0..39 accepted)
    bool r10 = false;              // the hash is loaded into r10 rather than rax
    bool in_mirel_section = false; // placed in the ".mirelc" section
};

// Functions of the function table that are not handlers.
enum class Filler {
    plain,        // an ordinary prologue
    compare_only, // the argument-count compare, but no js after it
    no_hash_load, // compare and js, but the block loads no 64-bit immediate
    random,       // arbitrary bytes, as most of a big image is
};

struct ImageOptions {
    bool headers = true;        // valid "MZ"/"PE" headers
    bool mirel_section = false; // an executable ".mirelc" section after .text
    bool natives = true;        // the 17 natives in the usual shape
    std::uint32_t fillers = 8;  // a few of each filler kind
    // An export directory offering the world functions by their "mirel_world_*" names, less
    // those named here.
    bool world_exports = true;
    std::vector<std::string> world_exports_left_out;
    // The game-event functions by their "mirel_events_*" names, less those named here.
    bool event_exports = true;
    std::vector<std::string> event_exports_left_out;
    // The language switch's functions by their "mirel_language_*" names.
    bool language_exports = true;
    // The speech host's functions by their "mirel_speech_*" names, less those named here.
    bool speech_exports = true;
    std::vector<std::string> speech_exports_left_out;
    // Records per entity pool (a pool's storage is 1 MiB: more than 256 only for big tests).
    std::uint32_t pool_records = layout::pool_records;
    bool movie_store = true; // the UI movie store and its "mirel_movie_*" exports
    // An import directory: one function of kernel32.dll by name, then gameinput.dll's
    // GameInputCreate by ordinal 1, whose slot `bind_game_input` fills.
    bool game_input_import = true;
};

// The game table the host may publish, field by field.
struct GameTableData {
    char magic[8] = {'M', 'I', 'R', 'L', 'G', 'T', 'B', '1'};
    std::uint32_t version = 1;
    std::uint32_t unused_0c[3] = {};
    std::uint32_t code_start = 0;
    std::uint32_t code_end = 0;
    std::uint32_t function_table = 0;
    std::uint32_t function_count = 0;
    unsigned char unused_28[0xE4 - 0x28] = {};
    std::uint32_t import_slots[12] = {};
};
static_assert(sizeof(GameTableData) == 0x114);

class GameImage {
  public:
    explicit GameImage(const ImageOptions& options = {});
    ~GameImage();
    GameImage(const GameImage&) = delete;
    GameImage& operator=(const GameImage&) = delete;

    std::uint64_t base() const { return reinterpret_cast<std::uint64_t>(region_); }
    unsigned char* at(std::uint32_t relative) { return region_ + relative; }
    GameModel& model() { return model_; }

    // Code. Each function added gets a function-table entry; the start is returned.
    std::uint32_t add_handler(std::uint64_t hash, Dispatcher dispatch,
                              const HandlerShape& shape = {});
    std::uint32_t add_native(int index, const HandlerShape& shape = {});
    std::uint32_t add_filler(Filler kind);
    void add_function_entry(std::uint32_t start);
    // The start of the handler last emitted for `hash` (0 if none).
    std::uint32_t handler_start(std::uint64_t hash) const;
    std::uint32_t function_count() const { return function_count_; }
    // Blocks that the generated handlers jump to, for a benchmark's floor.
    const std::vector<std::uint32_t>& hash_blocks() const { return hash_blocks_; }
    // Leaves at least this many bytes between consecutive function starts (0: packed).
    void set_function_spacing(std::uint32_t bytes) { spacing_ = bytes; }
    // A second function table in the data area; returns its relative address.
    std::uint32_t add_function_table(const std::vector<std::uint32_t>& starts);

    // Headers: (re)written at `pe_offset`; the code range is that of the executable sections.
    void write_headers(std::uint32_t pe_offset = layout::pe_offset);
    std::uint32_t pe_offset() const { return pe_offset_; }
    // Offset of section header `i` (.text, then ".mirelc" when present, then .data).
    std::uint32_t section_header(int i) const;

    // Entities in the pools. The address of the new record is returned.
    std::uint64_t add_entity(EntityKind kind);
    // The record is free again and the entity gone from the model.
    void remove_entity(EntityKind kind, std::uint64_t address);
    // A ped that the player global points to, with the player's character record.
    std::uint64_t add_player();
    void set_player(std::uint64_t ped);
    // A saved game loaded: the player's ped is a new one (new handle, the game's usual
    // values) and the character's points are those of the save, here all 0.
    void load_save();
    std::uint32_t record_index(EntityKind kind, std::uint64_t address) const;
    std::uint32_t& record_flags(EntityKind kind, std::uint32_t index);
    // A different entity now in the same record: new identity bits, new script handle.
    void replace_entity(EntityKind kind, std::uint64_t address);
    // The pool's record as the game keeps it: storage, record size, count, flags, mask.
    unsigned char* pool(EntityKind kind) { return at(layout::pool_headers + 0x100 * int(kind)); }
    std::uint64_t& pool_global(EntityKind kind);

    // The game's UI object, whose notification display records what it shows in the model.
    // It exists from the start; without it (a loading screen) the global holds 0.
    void set_ui(bool present);

    // The keyboard as the game last read it: a key in its current table, and a switch to the
    // other table (a copy of the current one), as the game does once per frame.
    void set_game_key(std::uint8_t vk, bool down);
    void switch_key_table();
    std::uint32_t& key_table_index();

    // One of the game's four controller records. A record not `live` holds another class; one
    // not `in_use` has its in-use byte clear. `buttons` is the game's own word, not XInput's.
    struct GamePad {
        bool live = true;
        bool in_use = true;
        std::uint32_t buttons = 0;
        float stick_x = 0;
        float stick_y = 0;
    };
    void set_game_pad(std::uint32_t index, const GamePad& pad);

    // The image's export directory: a name for a relative address. The directory is written
    // again after each change.
    void add_export(const std::string& name, std::uint32_t relative);
    // As a build that lacks the entry.
    void remove_export(const std::string& name);
    std::uint32_t export_of(const std::string& name) const;

    // What the Windows loader would write into the slot of gameinput.dll's ordinal 1 (null:
    // the slot is empty again).
    void bind_game_input(const void* create);
    std::uint32_t game_input_slot() const { return game_input_slot_; }

    // A game table naming this image's code range and function table.
    GameTableData game_table() const;

    // An image of the measured build's size: 299,257 function-table entries, functions
    // spread over the code range, a few thousand handlers among ordinary code.
    static std::unique_ptr<GameImage> benchmark(std::uint32_t entries = 299257);

    // The export directory, when the image has one: where it is and how long.
    std::uint32_t export_directory() const { return export_directory_; }

  private:
    void write_folder_imports();
    void write_world_exports();
    void write_event_exports();
    void write_language_exports();
    void write_speech_exports();
    void add_movie_store();
    void write_export_directory();
    void write_import_directory();
    std::uint32_t place(std::uint32_t size, bool mirel = false);
    std::uint32_t place_data(std::uint32_t size);
    void put(std::uint32_t at, const std::vector<unsigned char>& bytes);
    void write_thunk(std::uint32_t at, const void* target,
                     const std::vector<unsigned char>& prologue = {},
                     const std::vector<unsigned char>& undo = {});
    void set_exception_size();
    std::uint64_t directory_entry(std::uint32_t slot) const;
    void init_pools();

    unsigned char* region_ = nullptr;
    GameModel model_;
    ImageOptions options_;
    std::uint32_t pe_offset_ = layout::pe_offset;
    std::uint32_t text_cursor_ = layout::text_start;
    std::uint32_t mirel_cursor_ = layout::mirel_start;
    std::uint32_t spare_cursor_ = layout::spare_start;
    std::uint32_t spacing_ = 0;
    std::uint32_t function_count_ = 0;
    std::uint32_t used_records_[entity_kind_count] = {};
    std::vector<std::uint32_t> hash_blocks_;
    std::map<std::uint64_t, std::uint32_t> handler_starts_;
    std::uint32_t filler_serial_ = 0;
    std::uint64_t ui_object_ = 0;
    std::map<std::string, std::uint32_t> exports_;
    std::uint32_t export_directory_ = 0, export_directory_size_ = 0, export_directory_room_ = 0;
    std::uint32_t import_directory_ = 0, import_directory_size_ = 0, game_input_slot_ = 0;
};

} // namespace sim::game
