// Entities: pool handles, the check on every use, script handles and the player pointer.
#include "game_fixture.h"

#include "engine/entity.h"
#include "engine/player.h"

#include <cstring>

namespace mirel::testing {
namespace {

using sim::game::GameImage;
namespace layout = sim::game::layout;
namespace game = sim::game;

// Changes a field of the ped pool's record.
template <typename T>
void poke(GameImage& image, std::uint32_t offset, T value) {
    // sizeof(T) sets how many bytes are overwritten, so callers name T: poke<u64>(g, 0x28, 0)
    // clears eight bytes, where a bare 0 would be taken as an int and clear four.
    std::memcpy(image.pool(game::EntityKind::ped) + offset, &value, sizeof(T));
}

class EntityTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        attach();
    }
    // A failed lookup counts as a test failure but does not stop the test. The caller then goes on
    // with an empty reference, because reading value() from a failed result is avoided.
    EntityRef ref_of(EntityKind kind, u64 address) {
        Result<EntityRef> ref = engine::entity_ref(kind, address);
        EXPECT_TRUE(ref.ok());
        return ref.ok() ? ref.value() : EntityRef{};
    }
};

TEST_F(EntityTest, PoolHandleIsIdentityBitsAndIndex) {
    // This first vehicle takes index 0, which puts the one under test at index 1. At index 0 a
    // handle that lost its index would look right.
    image->add_entity(game::EntityKind::vehicle);
    u64 car = image->add_entity(game::EntityKind::vehicle);
    std::uint32_t index = image->record_index(game::EntityKind::vehicle, car);
    std::uint32_t& flags = image->record_flags(game::EntityKind::vehicle, index);
    flags |= 0x18000007; // bits outside the identity field do not show in the handle
    Optional<u32> handle = engine::pool_handle(EntityKind::Vehicle, car);
    EXPECT_TRUE(handle.has_value());
    EXPECT_EQ(index, 1u);
    // The flags are read after the change above. Had its low bits leaked into the handle, they
    // would cover the index: 1 | 7 is 7, no longer 1.
    EXPECT_EQ(handle.value(), (flags & layout::identity_bits) | index);
    // The same record looked up in another kind's pool is not that entity.
    EXPECT_FALSE(engine::pool_handle(EntityKind::Ped, car).has_value());
}

TEST_F(EntityTest, ImplausiblePoolsAndAddressesAreNotValid) {
    // Each case breaks one thing about a valid first ped record at `p`, and asks about the
    // address it names.
    struct Case {
        const char* what;
        // Runs once the untouched pool has been shown to accept `p`. The lambdas capture nothing,
        // which lets them convert to these plain function pointers.
        void (*change)(GameImage& game, u64 p);
        u64 (*address)(u64 p);
    };
    auto same = [](u64 p) { return p; };
    // The offsets poked are 0 for the storage address, 8 for the record size, 12 for the record
    // count and 0x28 for the flag array. A ped record is 0x1E0 bytes, so p + 0x1E0 is index 1, the
    // first one out of range when the count is 1. Where the storage itself moves, the address
    // asked about moves with it; otherwise it would be refused for not lying at the start of a
    // record.
    const Case cases[] = {
        {"pool pointer not 8-aligned",
         [](GameImage& g, u64) { g.pool_global(game::EntityKind::ped) += 4; }, same},
        {"pool pointer below 0x10000",
         [](GameImage& g, u64) { g.pool_global(game::EntityKind::ped) = 0x8000; }, same},
        {"storage not 8-aligned", [](GameImage& g, u64 p) { poke<u64>(g, 0, p + 2); },
         [](u64 p) { return p + 2; }},
        {"storage at the top of user space",
         [](GameImage& g, u64) { poke<u64>(g, 0, 0x7FFFFFFF0000ull); },
         [](u64) { return u64(0x7FFFFFFF0000ull); }},
        {"record size zero", [](GameImage& g, u64) { poke<u32>(g, 8, 0); }, same},
        {"address before the storage", [](GameImage&, u64) {}, [](u64 p) { return p - 0x1E0; }},
        {"address inside a record", [](GameImage&, u64) {}, [](u64 p) { return p + 8; }},
        {"index at the record count", [](GameImage& g, u64) { poke<u32>(g, 12, 1); },
         [](u64 p) { return p + 0x1E0; }},
        {"no flag array", [](GameImage& g, u64) { poke<u64>(g, 0x28, 0); }, same},
        {"record not in use",
         [](GameImage& g, u64) {
             g.record_flags(game::EntityKind::ped, 0) &= ~layout::in_use_mask;
         },
         same},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case before left its pool broken, so each one attaches again. The assertion below
        // proves the good start, which leaves the case's own change or address as the only reason
        // for the refusal.
        attach();
        u64 first = image->add_entity(game::EntityKind::ped);
        // Makes index 1 a record in use, so the case at the record count is refused for its index
        // and not for an empty record.
        image->add_entity(game::EntityKind::ped);
        ASSERT_TRUE(engine::pool_handle(EntityKind::Ped, first).has_value());
        c.change(*image, first);
        EXPECT_FALSE(engine::pool_handle(EntityKind::Ped, c.address(first)).has_value());
    }
}

TEST_F(EntityTest, TheRecordCountIsCappedAt131072) {
    u64 first = image->add_entity(game::EntityKind::kind4);
    // 0x30000 is 196608, above the cap of 131072 (0x20000). Index 0x20000 is therefore below the
    // count the pool claims, and only the cap can refuse it; 0x1FFFF is the last index accepted.
    std::uint32_t count = 0x30000;
    // Written directly because poke() reaches the ped pool only.
    std::memcpy(image->pool(game::EntityKind::kind4) + 12, &count, 4);
    u64 size = layout::record_sizes[4];
    // Both records are marked in use, but only the first 131072 records of a pool count.
    image->record_flags(game::EntityKind::kind4, 0x1FFFF) = layout::in_use_mask;
    image->record_flags(game::EntityKind::kind4, 0x20000) = layout::in_use_mask;
    EXPECT_TRUE(engine::pool_handle(EntityKind::Kind4, first + 0x1FFFF * size).has_value());
    EXPECT_FALSE(engine::pool_handle(EntityKind::Kind4, first + 0x20000 * size).has_value());
}

TEST_F(EntityTest, ScriptHandleComesFromTheGame) {
    u64 ped = image->add_entity(game::EntityKind::ped);
    Result<ScriptHandle> handle = engine::script_handle(ref_of(EntityKind::Ped, ped));
    ASSERT_TRUE(handle.ok());
    const game::ScriptHandle& expected = image->model().entity_at(ped)->handle;
    EXPECT_EQ(handle.value().words[0], expected.words[0]);
    EXPECT_EQ(handle.value().words[1], expected.words[1]);
    EXPECT_TRUE(image->model().protocol_errors.empty());
}

TEST_F(EntityTest, AnEntityReplacedInItsRecordIsGone) {
    u64 ped = image->add_entity(game::EntityKind::ped);
    EntityRef ref = ref_of(EntityKind::Ped, ped);
    // The address stays valid for the new entity, as the fresh reference below shows. Only the
    // pool handle kept in `ref` can tell the two apart, so `ref` has to be taken before this line.
    image->replace_entity(game::EntityKind::ped, ped);
    Result<ScriptHandle> handle = engine::script_handle(ref);
    ASSERT_FALSE(handle.ok());
    EXPECT_EQ(handle.error().kind(), ErrorKind::EntityGone);
    // The stale reference is caught by the pool check, before the game is called with an address
    // that now belongs to something else.
    EXPECT_EQ(image->model().calls("script_handle"), 0);
    // A fresh reference to the new entity works.
    EXPECT_TRUE(engine::script_handle(ref_of(EntityKind::Ped, ped)).ok());
}

TEST_F(EntityTest, AnEntityNoLongerInUseIsGone) {
    u64 car = image->add_entity(game::EntityKind::vehicle);
    EntityRef ref = ref_of(EntityKind::Vehicle, car);
    // Clears only the in-use bits and leaves the identity bits as they were, so this covers a
    // freed record, not a reused one. Index 0 is the only vehicle added.
    image->record_flags(game::EntityKind::vehicle, 0) &= ~layout::in_use_mask;
    Result<ScriptHandle> handle = engine::script_handle(ref);
    ASSERT_FALSE(handle.ok());
    EXPECT_EQ(handle.error().kind(), ErrorKind::EntityGone);
}

TEST_F(EntityTest, BuildingsAreRefusedWithoutAskingTheGame) {
    u64 building = image->add_entity(game::EntityKind::building);
    // ref_of() succeeds for a building, so the refusal comes from script_handle() and not from the
    // pool check.
    Result<ScriptHandle> handle = engine::script_handle(ref_of(EntityKind::Building, building));
    ASSERT_FALSE(handle.ok());
    EXPECT_EQ(handle.error(), Error::refused("buildings have no script handle"));
    EXPECT_EQ(image->model().calls("script_handle"), 0);
}

TEST_F(EntityTest, AnEntityTheGameGivesNoHandleIsRefused) {
    u64 thing = image->add_entity(game::EntityKind::kind2);
    image->model().entity_at(thing)->has_handle = false;
    Result<ScriptHandle> handle = engine::script_handle(ref_of(EntityKind::Kind2, thing));
    ASSERT_FALSE(handle.ok());
    EXPECT_EQ(handle.error(), Error::refused("the entity has no script handle"));
    // One call, unlike the building case: here the game was asked, and its lack of an answer
    // became the refusal.
    EXPECT_EQ(image->model().calls("script_handle"), 1);
}

TEST_F(EntityTest, PlayerPointer) {
    EXPECT_EQ(engine::player_ped(), 0u);
    EXPECT_FALSE(engine::player_ref().has_value());
    u64 ped = image->add_player();
    EXPECT_EQ(engine::player_ped(), ped);
    Optional<EntityRef> player = engine::player_ref();
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(player.value().address, ped);
    EXPECT_EQ(player.value().kind, EntityKind::Ped);
    EXPECT_EQ(player.value().pool_handle, engine::pool_handle(EntityKind::Ped, ped).value());
    // A player pointer that names no ped record gives no reference.
    image->set_player(ped + 4);
    // player_ped() passes on the pointer without looking it up in the pool; player_ref() does look
    // it up, and ped + 4 is not the start of a record.
    EXPECT_NE(engine::player_ped(), 0u);
    EXPECT_FALSE(engine::player_ref().has_value());
}

TEST_F(EntityTest, AnotherBuildReadsNoFixedAddress) {
    u64 ped = image->add_player();
    // Taken while the build stamp still matches. After the change even a reference that was good
    // must fail, and as EntityGone.
    EntityRef ref = ref_of(EntityKind::Ped, ped);
    sim::Host::set_build_stamp(link_bytes(), 0x6AF783D5);
    EXPECT_EQ(engine::player_ped(), 0u);
    EXPECT_FALSE(engine::player_ref().has_value());
    EXPECT_FALSE(engine::pool_handle(EntityKind::Ped, ped).has_value());
    EXPECT_EQ(engine::script_handle(ref).error().kind(), ErrorKind::EntityGone);
    EXPECT_EQ(image->model().calls("script_handle"), 0);
    // Four calls above met the wrong build, yet it is reported once.
    EXPECT_EQ(debug_lines_containing("is not the measured build"), 1);
}

} // namespace
} // namespace mirel::testing
