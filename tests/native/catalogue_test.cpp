// durvik's catalogue: the fixed order, the targets a slider gives, and the data that other
// pieces look up by attribute.
#include "durvik/catalogue.h"
#include "engine/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace durvik {
namespace {

// Copies exactly size() bytes, so the view needs no terminating NUL. The std::string result can be
// kept in a set and printed by a failed check.
std::string text(Str s) {
    return std::string(s.data(), s.size());
}

// The set drops repeats, so its size shows that no attribute comes twice, while the mask shows
// that none is left out. The OR alone would hide a duplicate.
TEST(CatalogueTest, TheFixedOrderVisitsEveryAttributeOnceBodyValuesFirst) {
    std::set<int> seen;
    for (Attribute a : fixed_order) seen.insert(int(a));
    EXPECT_EQ(seen.size(), attribute_count);
    // A std::set is sorted, so rbegin() is the highest enum value in the order.
    EXPECT_EQ(*seen.rbegin(), 10);
    EXPECT_EQ(fixed_order[0], Attribute::muscle);
    EXPECT_EQ(fixed_order[1], Attribute::weight);
    EXPECT_EQ(fixed_order[2], Attribute::strength);
    EXPECT_EQ(fixed_order[10], Attribute::driving);
    AttributeMask all = 0;
    for (Attribute a : fixed_order) all |= bit(a);
    EXPECT_EQ(all, all_attributes);
}

TEST(CatalogueTest, StrengthAtFiftyTargetsEachAttributeByItsWeight) {
    const AttributeInfo& strength = info(Attribute::strength);
    // An ASSERT, since the loop below reads four pairs and must not run on another count.
    ASSERT_EQ(strength.pair_count, 4);
    // Pairs of stat index and target, compared position by position, so the order of the pairs
    // counts too. A weight of 25 at slider 50 gives 12.5, which rounds up to 13.
    const int expected[][2] = {{32, 50}, {26, 50}, {2, 13}, {19, 5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strength.pairs[i].index, expected[i][0]);
        EXPECT_EQ(attribute_target(strength.pairs[i].weight, 50), expected[i][1]) << i;
    }
}

TEST(CatalogueTest, AttributeTargetsRoundHalfUpAndCapTheSlider) {
    struct Case {
        u8 weight;
        u32 slider;
        i32 target;
    };
    // The halves go up: 10% of 5 is 0.5 and gives 1, while 10% of 4 is 0.4 and gives 0. The slider
    // is capped at 100 before weighting: 25% of 255 gives 25, not 64.
    const Case cases[] = {
        {100, 0, 0}, {100, 100, 100}, {25, 50, 13}, {10, 99, 10},    {10, 4, 0},
        {10, 5, 1},  {25, 2, 1},      {25, 1, 0},   {100, 250, 100}, {25, 255, 25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(attribute_target(c.weight, c.slider), c.target)
            << int(c.weight) << "% of " << c.slider;
}

// The current value only picks the form and does not shift the target: 3 and 4 both give 4 at
// slider 100. Levels change between quarters, as 12/25 = 0.48 gives 0 and 13/25 = 0.52 gives 1.
TEST(CatalogueTest, AppTargetsFollowTheFormTheAppHolds) {
    struct Case {
        Optional<i32> current;
        u32 slider;
        i32 target;
    };
    const Case cases[] = {
        // A level (0..4) or an unreadable value: the slider's quarter, rounded.
        {4, 100, 4},
        {3, 100, 4},
        {0, 10, 0},
        {0, 12, 0},
        {0, 13, 1},
        {0, 37, 1},
        {0, 38, 2},
        {0, 62, 2},
        {0, 63, 3},
        {0, 87, 3},
        {0, 88, 4},
        {{}, 60, 2},
        {{}, 100, 4},
        {-1, 50, 2},
        // 5 or more can only be a percentage: the slider itself.
        {80, 60, 60},
        {80, 100, 100},
        {5, 0, 0},
        {5, 200, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(app_target(c.current, c.slider), c.target)
            << (c.current ? std::to_string(c.current.value()) : "None") << " at " << c.slider;
}

TEST(CatalogueTest, LungCapacityJumpsToAThousandSecondsAtTheTop) {
    // Below the top the values follow 10 + 3 * slider, so 99 gives 307. At 100 that would be 310,
    // but the result jumps to 1000 and stays there for larger sliders. Whole numbers this small
    // are exact in a float, so EXPECT_EQ is enough.
    const std::pair<u32, float> cases[] = {
        {0, 10.0f}, {50, 160.0f}, {99, 307.0f}, {100, 1000.0f}, {180, 1000.0f}};
    for (auto [slider, seconds] : cases)
        EXPECT_EQ(lung_capacity_seconds(slider), seconds) << slider;
}

TEST(CatalogueTest, StaminaMultipliersRunFromTheGamesPaceToFourTimesTheRecharge) {
    struct Case {
        u32 slider;
        float drain, recharge;
    };
    // Both run linearly up to 100 and then stay put. At 40, drain is 1.5 - 1.25 * 0.4 = 1.0 and
    // recharge is 0.75 + 3.25 * 0.4 = 2.05.
    const Case cases[] = {
        {0, 1.5f, 0.75f},
        {40, 1.0f, 2.05f},
        {100, 0.25f, 4.0f},
        {200, 0.25f, 4.0f},
    };
    for (const Case& c : cases) {
        StaminaMultipliers m = stamina_multipliers(c.slider);
        EXPECT_NEAR(m.drain, c.drain, 1e-6) << c.slider;
        EXPECT_NEAR(m.recharge, c.recharge, 1e-6) << c.slider;
    }
}

TEST(CatalogueTest, AppFieldsAreTheHashesOfTheirNames) {
    // The game names the app's fields by hashed names; a typo in an identifier shows here.
    const std::pair<Attribute, Str> fields[] = {{Attribute::muscle, "MUSCLE"},
                                                {Attribute::cardio, "CARDIO"},
                                                {Attribute::focus, "FOCUS"},
                                                {Attribute::weight, "WEIGHT"}};
    // Counts the attributes with a nonzero field, so one that gains a field without a row in the
    // table above fails here.
    int with_field = 0;
    for (Attribute a : fixed_order) with_field += info(a).app_field != 0;
    EXPECT_EQ(with_field, 4);
    for (auto [a, name] : fields)
        EXPECT_EQ(info(a).app_field, mirel::stat_name_hash(name)) << text(name);
}

TEST(CatalogueTest, EveryAttributeHasItsOwnLabelAndStoredKey) {
    std::set<std::string> labels, keys;
    for (Attribute a : fixed_order) {
        const AttributeInfo& i = info(a);
        labels.insert(text(i.label));
        keys.insert(text(i.store_key));
        EXPECT_TRUE(i.store_key.starts_with("durvik.")) << text(i.store_key);
        EXPECT_FALSE(i.help.empty()) << text(i.label);
        EXPECT_EQ(i.default_level, a == Attribute::weight ? 50 : 100) << text(i.label);
        // Only the body values have no stat names of their own to probe for.
        bool body = a == Attribute::muscle || a == Attribute::weight;
        // Checked both ways: a body value with probe names fails, and so does any other attribute
        // without them.
        EXPECT_EQ(i.probe_name_count == 0, body) << text(i.label);
    }
    // A label or key used twice would collapse in its set and leave it short of the count.
    EXPECT_EQ(labels.size(), attribute_count);
    EXPECT_EQ(keys.size(), attribute_count);
    EXPECT_EQ(text(label(Attribute::strength)), "Strength (melee)");
    EXPECT_EQ(text(info(Attribute::lung).store_key), "durvik.lung");
}

} // namespace
} // namespace durvik
