// Finding the natives by hash: the handler-shape scan, ambiguity, and where the scan looks.
#include "game_fixture.h"
#include "runtime/module_state.h"

#include "engine/native_table.h"
#include "game/found_natives.h"
#include "script/script_table.h"

#include <cstring>

namespace mirel::testing {
namespace {

using sim::game::Filler;
using sim::game::GameImage;
using sim::game::HandlerShape;
using sim::game::ImageOptions;
using sim::game::Native;
using sim::game::native_hash;
using Source = engine::ScanLayout::Source;
namespace layout = sim::game::layout;

ImageOptions without_natives() {
    ImageOptions options;
    options.natives = false;
    return options;
}

HandlerShape shape_of(std::uint32_t lead, std::uint32_t gap, bool long_jump, bool block_before,
                      std::uint32_t load_offset, bool r10) {
    HandlerShape s;
    s.lead = lead;
    s.gap = gap;
    s.long_jump = long_jump;
    s.block_before = block_before;
    s.load_offset = load_offset;
    s.r10 = r10;
    return s;
}

class NativeTableTest : public GameTest {
  protected:
    sim::game::FoundNatives build() {
        sim::game::FoundNatives table = sim::game::find_natives();
        return table;
    }
    int found_count(const sim::game::FoundNatives& table) {
        int n = 0;
        for (const auto& e : table.entries) n += e.found;
        return n;
    }
    // Every native found exactly at the start the image emitted for it.
    void expect_all_at_their_handlers(const sim::game::FoundNatives& table) {
        for (usize i = 0; i < usize(sim::game::native_count); ++i) {
            SCOPED_TRACE(sim::game::natives()[i].name);
            ASSERT_TRUE(table.entries[i].found);
            EXPECT_EQ(table.entries[i].address,
                      image->base() + image->handler_start(sim::game::natives()[i].hash));
        }
    }
};

TEST_F(NativeTableTest, ScanFindsEveryHandlerShapeTheGameUses) {
    // The accepted variants: compare anywhere in 0..64, js right after it or after a 3-byte
    // gap, short or long, forwards or backwards, the hash loaded into any register anywhere
    // in the block's first 40 bytes.
    const HandlerShape shapes[] = {
        shape_of(0, 0, false, false, 0, false),  shape_of(64, 0, false, false, 0, false),
        shape_of(0, 3, false, false, 0, false),  shape_of(0, 0, true, false, 0, false),
        shape_of(0, 0, false, true, 0, false),   shape_of(0, 0, true, true, 0, false),
        shape_of(0, 0, false, false, 39, false), shape_of(0, 0, false, false, 0, true),
        shape_of(64, 3, true, false, 38, true),  shape_of(17, 3, false, true, 5, false),
    };
    GameImage& game = attach(without_natives());
    for (int i = 0; i < sim::game::native_count; ++i) {
        game.add_filler(Filler(i % 4));
        game.add_native(i, shapes[i % std::size(shapes)]);
    }
    sim::game::FoundNatives table = build();
    expect_all_at_their_handlers(table);
    EXPECT_TRUE(game.model().protocol_errors.empty());
}

TEST_F(NativeTableTest, ShapesOutsideTheGamesAreNotHandlers) {
    // Each decoy carries the hash of `stamina_get` at a second start: accepting it would make
    // the hash ambiguous and lose the real handler.
    struct Case {
        const char* what;
        HandlerShape decoy;
    };
    HandlerShape compare_at_65 = shape_of(65, 0, false, false, 0, false);
    HandlerShape gap_of_1 = shape_of(0, 1, false, false, 0, false);
    HandlerShape gap_of_2 = shape_of(0, 2, true, false, 0, false);
    HandlerShape load_at_40 = shape_of(0, 0, false, false, 40, false);
    HandlerShape block_outside_code = shape_of(0, 0, true, false, 0, false);
    block_outside_code.block_in_data = true;
    const Case cases[] = {{"compare at 65", compare_at_65},
                          {"js one byte late", gap_of_1},
                          {"long js two bytes late", gap_of_2},
                          {"hash load at 40", load_at_40},
                          {"block outside the code range", block_outside_code}};
    const u64 hash = native_hash(Native::stamina_get);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameImage& game = attach();
        std::uint32_t real = game.handler_start(hash);
        game.add_handler(hash, sim::game::natives()[13].dispatch, c.decoy);
        sim::game::FoundNatives table = build();
        ASSERT_TRUE(table[Native::stamina_get].found);
        EXPECT_EQ(table[Native::stamina_get].address, game.base() + real);
        EXPECT_EQ(found_count(table), sim::game::native_count);
    }
}

TEST_F(NativeTableTest, AHashAtTwoStartsIsAbsentTwiceAtOneStartIsFound) {
    GameImage& game = attach();
    game.add_native(int(Native::ability_fill));                                    // a second start
    game.add_function_entry(game.handler_start(native_hash(Native::stamina_set))); // same start
    sim::game::FoundNatives table = build();
    EXPECT_FALSE(table[Native::ability_fill].found);
    EXPECT_TRUE(table[Native::stamina_set].found);
    EXPECT_EQ(table[Native::stamina_set].address,
              game.base() + game.handler_start(native_hash(Native::stamina_set)));
    EXPECT_EQ(found_count(table), sim::game::native_count - 1);
}

TEST_F(NativeTableTest, ImageBaseZeroFindsNothingAndSettersDoNothing) {
    GameImage& game = attach();
    game.add_player();
    sim::Host::set_game_base(link_bytes(), 0);
    sim::game::FoundNatives table = build();
    EXPECT_EQ(found_count(table), 0);
    command::call_setter(table[Native::stamina_set], NativeArgs(ScriptHandle{{1, 2}}, 5.0f));
    EXPECT_FALSE(command::get_float(table[Native::stamina_get], NativeArgs(ScriptHandle{{1, 2}})));
    EXPECT_EQ(game.model().calls("stamina_set"), 0);
    EXPECT_EQ(game.model().calls("stamina_get"), 0);
}

// The runtime's table of a mod's rows scans once: a handler that turns up later stays absent.
TEST_F(NativeTableTest, AModsTableIsBuiltOnce) {
    constexpr ScriptFunction index_row = {
        "player_index", 0x26A8372BB81C7A4F, ScriptType::Uint32, {}};
    constexpr ScriptFunction stamina_row = {
        "stamina_get", 0x49EC11AA34BD501D, ScriptType::Float32, {ScriptType::Handle}};
    GameImage& game = attach(without_natives());
    game.add_native(int(Native::player_index));
    Vec<const ScriptFunction*> rows;
    rows.push(&index_row);
    rows.push(&stamina_row);
    script::ScriptTable table(std::move(rows));
    EXPECT_TRUE(table.entry(index_row).ok());
    game.add_native(int(Native::stamina_get));
    EXPECT_TRUE(table.entry(index_row).ok());
    ASSERT_FALSE(table.entry(stamina_row).ok());
    EXPECT_EQ(table.entry(stamina_row).error().kind(), ErrorKind::Unsupported);
}

// Once built, a row is found by its hash alone, also among rows whose hashes share their low
// bits; a hash no row has is not found, even where its low bits lead to a row.
TEST_F(NativeTableTest, AModsRowsAreFoundByTheirWholeHash) {
    constexpr ScriptFunction first = {"first", 0x1111111111111140, ScriptType::None, {}};
    constexpr ScriptFunction shares_bits = {
        "shares_bits", 0x2222222222222280, ScriptType::None, {}};
    constexpr ScriptFunction alone = {"alone", 0x3333333333333301, ScriptType::None, {}};
    attach(without_natives());
    Vec<const ScriptFunction*> rows;
    for (const ScriptFunction* row : {&first, &shares_bits, &alone}) rows.push(row);
    script::ScriptTable table(std::move(rows));
    const std::pair<u64, const char*> cases[] = {
        {first.hash, "first"},         {shares_bits.hash, "shares_bits"}, {alone.hash, "alone"},
        {0x44444444444444C0, nullptr}, {0x5555555555555501, nullptr},     {0x02, nullptr},
    };
    for (int round = 0; round < 2; ++round) // before the table is built and after
        for (auto [hash, name] : cases) {
            SCOPED_TRACE(hash);
            const ScriptFunction asked = {"asked", hash, ScriptType::None, {}};
            Result<NativeEntry> found = table.entry(asked);
            ASSERT_FALSE(found.ok());
            // The game has none of them: a declared row is Unsupported, naming it.
            if (name) {
                EXPECT_EQ(found.error().kind(), ErrorKind::Unsupported);
                EXPECT_EQ(std::string(found.error().what().data(), found.error().what().size()),
                          name);
            } else {
                EXPECT_EQ(found.error().kind(), ErrorKind::NotFound);
            }
        }
}

TEST_F(NativeTableTest, AGameTableIsUsedOnlyWhenItNamesARangeAndATable) {
    struct Case {
        const char* what;
        std::uint32_t start, end, table, count;
        Source expected;
    };
    const Case cases[] = {
        {"usable", layout::text_start, layout::text_end, 1, 1, Source::game_table},
        {"empty range", layout::text_end, layout::text_end, 1, 1, Source::image_headers},
        {"reversed range", layout::text_end, layout::text_start, 1, 1, Source::image_headers},
        {"no function table", layout::text_start, layout::text_end, 0, 1, Source::image_headers},
        {"no entries", layout::text_start, layout::text_end, 1, 0, Source::image_headers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameImage& game = attach();
        // A function table that lists only the `player_index` handler.
        std::uint32_t only =
            game.add_function_table({game.handler_start(native_hash(Native::player_index))});
        sim::game::GameTableData data = game.game_table();
        data.code_start = c.start;
        data.code_end = c.end;
        data.function_table = c.table ? only : 0;
        data.function_count = c.count;
        module::recreate_state_for_tests();
        use_host_services();
        publish(data);
        engine::ScanLayout chosen = engine::choose_scan_layout();
        EXPECT_EQ(chosen.source, c.expected);
        sim::game::FoundNatives table = build();
        if (c.expected == Source::game_table) {
            EXPECT_EQ(found_count(table), 1);
            EXPECT_TRUE(table[Native::player_index].found);
        } else {
            EXPECT_EQ(chosen.function_table, layout::function_table);
            EXPECT_EQ(chosen.function_count, game.function_count());
            expect_all_at_their_handlers(table);
        }
    }
}

TEST_F(NativeTableTest, HeadersThatFailAnyTestLeaveTheMeasuredLayout) {
    // Offsets into the headers as the stand-in image writes them.
    const std::uint32_t pe = layout::pe_offset, opt = pe + 24, dirs = opt + 112;
    struct Case {
        const char* what;
        std::uint32_t at;
        std::uint32_t value;
        int size;
    };
    const Case cases[] = {
        {"no MZ", 0, 'M' | ('X' << 8), 2},
        {"header offset beyond 0xEF8", 0x3C, 0xEF9, 4},
        {"no PE signature", pe, 0x00014550, 4},
        {"32-bit optional header", opt, 0x10B, 2},
        {"three data directories", opt + 108, 3, 4},
        {"no exception directory", dirs + 24, 0, 4},
        {"exception directory under one entry", dirs + 28, 11, 4},
        {"no sections", pe + 6, 0, 2},
        {"no executable section", pe + 24 + 0xF0 + 36, 0x40000040, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameImage& game = attach();
        std::memcpy(game.at(c.at), &c.value, std::size_t(c.size));
        engine::ScanLayout chosen = engine::choose_scan_layout();
        EXPECT_EQ(chosen.source, Source::measured_build);
        EXPECT_EQ(chosen.code_start, 0x1000u);
        EXPECT_EQ(chosen.code_end, 0x5F40966u);
        EXPECT_EQ(chosen.function_table, 0x0ABCF000u);
        EXPECT_EQ(chosen.function_count, 299257u);
        // The stand-in lays its code and table out where the measured build has them.
        expect_all_at_their_handlers(build());
    }
}

TEST_F(NativeTableTest, OnlySectionHeadersInTheFirstPageCount) {
    GameImage& game = attach();
    // At 0xEF8 the optional header still fits, but the section headers start at 0x1000.
    game.write_headers(0xEF8);
    EXPECT_EQ(engine::choose_scan_layout().source, Source::measured_build);
    // At 0xEC0 the first section header (.text) fits and the second does not.
    game.write_headers(0xEC0);
    engine::ScanLayout chosen = engine::choose_scan_layout();
    EXPECT_EQ(chosen.source, Source::image_headers);
    EXPECT_EQ(chosen.code_end, layout::text_end);
}

TEST_F(NativeTableTest, CodeRangeComesFromTheExecutableSections) {
    ImageOptions options;
    options.mirel_section = true;
    GameImage& game = attach(options);
    HandlerShape in_mirel;
    in_mirel.in_mirel_section = true;
    game.add_handler(native_hash(Native::lung_capacity_set), sim::game::natives()[16].dispatch,
                     in_mirel);
    engine::ScanLayout chosen = engine::choose_scan_layout();
    EXPECT_EQ(chosen.source, Source::image_headers);
    EXPECT_EQ(chosen.code_start, layout::text_start);
    EXPECT_EQ(chosen.code_end, layout::text_end);
    // The handler in ".mirelc" is outside the range, so the one in .text is the only one.
    sim::game::FoundNatives table = build();
    EXPECT_TRUE(table[Native::lung_capacity_set].found);
    EXPECT_NE(table[Native::lung_capacity_set].address,
              game.base() + game.handler_start(native_hash(Native::lung_capacity_set)));

    // The larger of virtual and raw size counts; the end saturates at 0xFFFFFFFF.
    std::uint32_t text = game.section_header(0);
    std::uint32_t raw = layout::text_end - layout::text_start + 0x100;
    std::memcpy(game.at(text + 16), &raw, 4);
    EXPECT_EQ(engine::choose_scan_layout().code_end, layout::text_end + 0x100);
    std::uint32_t huge = 0xFFFFFF00;
    std::memcpy(game.at(text + 16), &huge, 4);
    EXPECT_EQ(engine::choose_scan_layout().code_end, 0xFFFFFFFFu);
}

TEST_F(NativeTableTest, RenamingTheSkippedSectionWidensTheRange) {
    ImageOptions options;
    options.mirel_section = true;
    GameImage& game = attach(options);
    std::memcpy(game.at(game.section_header(1)), ".mireL", 6);
    EXPECT_EQ(engine::choose_scan_layout().code_end, layout::mirel_end);
}

TEST_F(NativeTableTest, AnotherBuildStillFindsNativesByHash) {
    GameImage& game = attach();
    sim::Host::set_build_stamp(link_bytes(), 0x12345678);
    sim::game::FoundNatives table = build();
    expect_all_at_their_handlers(table);
    // Without usable headers the measured layout is not assumed either.
    game.at(0)[0] = 0;
    sim::game::FoundNatives second = build();
    EXPECT_EQ(found_count(second), 0);
    EXPECT_EQ(engine::choose_scan_layout().source, Source::none);
}

} // namespace
} // namespace mirel::testing

namespace mirel::testing {
namespace {

TEST_F(NativeTableTest, HeadersClaimingCodeBeyondTheImageAreReadOnlyWithinIt) {
    GameImage& game = attach();
    // .text claims nearly 4 GiB, and one function-table entry starts far past the image.
    std::uint32_t huge = 0xFFFFF000;
    std::memcpy(game.at(game.section_header(0) + 8), &huge, 4);
    const std::uint32_t dirs = layout::pe_offset + 24 + 112;
    std::uint32_t table;
    std::memcpy(&table, game.at(dirs + 24), 4);
    std::uint32_t far = 0xF0000000;
    std::memcpy(game.at(table), &far, 4);
    engine::ScanLayout chosen = engine::choose_scan_layout();
    EXPECT_EQ(chosen.code_end, 0xFFFFFFFFu);
    sim::game::FoundNatives built = build(); // must not touch memory past the image
    EXPECT_GT(found_count(built), 0);
}

TEST_F(NativeTableTest, HeadersWhoseImageSizeCannotHoldThemAreNotUsed) {
    // With the size unknown the scan would have no bound at all: here .text claims nearly
    // 4 GiB and one entry starts far past the image, so reading by these headers would fault.
    const std::uint32_t size_of_image = layout::pe_offset + 24 + 56;
    const std::uint32_t dirs = layout::pe_offset + 24 + 112;
    struct Case {
        const char* what;
        std::uint32_t size;
        std::uint32_t text_address; // 0: where the stand-in puts it
    };
    const Case cases[] = {
        {"no size", 0, 0},
        {"smaller than the header page", 0xFFF, 0},
        {"ending before the function table", layout::function_table, 0},
        {"ending inside the function table", layout::function_table + 12, 0},
        {"ending before the code", layout::image_size, layout::image_size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameImage& game = attach();
        std::uint32_t huge = 0xFFFFF000;
        std::memcpy(game.at(game.section_header(0) + 8), &huge, 4);
        std::uint32_t table, far = 0xF0000000;
        std::memcpy(&table, game.at(dirs + 24), 4);
        std::memcpy(game.at(table), &far, 4);
        std::memcpy(game.at(size_of_image), &c.size, 4);
        if (c.text_address) std::memcpy(game.at(game.section_header(0) + 12), &c.text_address, 4);

        // The measured build's layout still holds for the measured build...
        EXPECT_EQ(engine::choose_scan_layout().source, Source::measured_build);
        expect_all_at_their_handlers(build());
        // ...and another build has nothing left to scan.
        sim::Host::set_build_stamp(link_bytes(), 0x12345678);
        EXPECT_EQ(engine::choose_scan_layout().source, Source::none);
        EXPECT_EQ(found_count(build()), 0);
        sim::Host::set_build_stamp(link_bytes(), measured_build_stamp);
    }
    // The whole image as the stand-in maps it is a size that holds everything.
    GameImage& game = attach();
    std::memcpy(game.at(size_of_image), &layout::image_size, 4);
    EXPECT_EQ(engine::choose_scan_layout().source, Source::image_headers);
}

TEST_F(NativeTableTest, AHandlerOutsideTheCodeRangeIsNotFoundThroughTheTablesRange) {
    // A function table laid over a handler's bytes: the scan may read the table there, but
    // the handler is code only if it lies in the code range.
    const std::uint32_t dirs = layout::pe_offset + 24 + 112;
    struct Case {
        const char* what;
        std::uint32_t code_after_handler; // where the code range starts, from the handler
        bool found;
    };
    const Case cases[] = {{"code starts at the handler", 0, true},
                          {"code starts past the handler", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameImage& game = attach();
        const std::uint32_t handler = game.handler_start(native_hash(Native::player_index));
        const std::uint32_t table = handler - 0x80, table_size = 0x1000;
        ASSERT_GE(table, layout::text_start);
        const std::uint32_t entry[3] = {handler, handler + 0x40, 0};
        std::memcpy(game.at(table), entry, sizeof entry);
        std::memcpy(game.at(dirs + 24), &table, 4);
        std::memcpy(game.at(dirs + 28), &table_size, 4);
        const std::uint32_t text = game.section_header(0);
        const std::uint32_t code_start = handler + c.code_after_handler;
        const std::uint32_t code_size = layout::text_end - code_start;
        std::memcpy(game.at(text + 8), &code_size, 4);
        std::memcpy(game.at(text + 12), &code_start, 4);
        std::memcpy(game.at(text + 16), &code_size, 4);
        ASSERT_EQ(engine::choose_scan_layout().code_start, code_start);
        sim::game::FoundNatives built = build();
        EXPECT_EQ(built[Native::player_index].found, c.found);
        if (c.found) {
            EXPECT_EQ(built[Native::player_index].address, game.base() + handler);
        }
    }
}

TEST_F(NativeTableTest, BuildingLogsNothing) {
    attach();
    sim::Host::set_build_stamp(link_bytes(), 0x12345678);
    image->at(0)[0] = 0; // no usable headers either
    host().clear_debug_output();
    (void)build();
    EXPECT_TRUE(host().debug_output().empty());
}

} // namespace
} // namespace mirel::testing
