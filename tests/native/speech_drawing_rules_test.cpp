// The speech renderer's rules one by one: projection, line of sight, the drawing mode, the
// opacities, the text size, subtitle stacking, the frame text and hiding.
#include "speech/render/draw_mode.h"
#include "speech/render/frame_text.h"
#include "speech/render/hiding.h"
#include "speech/render/opacity.h"
#include "speech/render/projection.h"
#include "speech/render/sight.h"
#include "speech/render/subtitle_stack.h"
#include "speech/render/text_size.h"

#include "module_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace mirel::speech {
namespace {

// The fixtures differ only in name, which gives each rule its own test suite. Each one calls
// use_host_services() before every test of its suite.
class SpeechDrawMode : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechFrameText : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechHiding : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechOpacity : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechProjection : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechSight : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechSubtitles : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

class SpeechTextSize : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// Both bounds are exclusive: 1 and 170 themselves are replaced, while 1.5 and 169.9 are kept. NaN
// has to be replaced as well, as it would otherwise spread into every projected coordinate.
TEST_F(SpeechProjection, AFieldOfViewOutsideOneTo170IsReplacedBy50) {
    struct Case {
        float given, used;
    } cases[] = {{1, 50},   {1.5f, 1.5f}, {90, 90}, {169.9f, 169.9f},
                 {170, 50}, {-20, 50},    {nan, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(usable_fov(c.given), c.used);
    }
}

// One side that is too small replaces both, so 319 by 240 becomes 1920 by 1080 and not 1920 by
// 240. The scale comes from the height in use: 1440 gives 1.333, and a replaced size gives 1.
TEST_F(SpeechProjection, TheScreenIsTheUiSizeFrom320By240) {
    struct Case {
        float w, h, width, height;
    } cases[] = {{320, 240, 320, 240},     {319, 240, 1920, 1080}, {320, 239, 1920, 1080},
                 {2560, 1440, 2560, 1440}, {0, 0, 1920, 1080},     {nan, 900, 1920, 1080}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w);
        Screen s = screen_of(c.w, c.h);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        EXPECT_FLOAT_EQ(s.scale, c.height / 1080);
    }
}

TEST_F(SpeechProjection, PointsWithinTheWindowLandOnScreen) {
    // At 90 degrees the normalised height is z / y; the width is x / (y × 16/9).
    Camera camera;
    // Only the position and the field of view are set, so the cases rely on the camera's default
    // axes: forward along +y, right along +x and up along +z.
    camera.position = {0, 0, 0};
    camera.fov_degrees = 90;
    Screen screen = screen_of(1920, 1080);
    const float aspect = 1920.0f / 1080.0f;
    // The window is a little larger than the screen. Vertically the limit lies between 1.09 and
    // 1.11 of the half height, horizontally between 1.04 and 1.06 of the half width. A point
    // counted as on screen can therefore have a pixel position outside it: 1.09 gives y = 540 -
    // 588.6 = -48.6. For the plain case (0, 10, 5) the height is 5 / 10 = 0.5, so y = 540 - 270 =
    // 270.
    struct Case {
        Vec3 point;
        bool on_screen;
        float x, y;
    } cases[] = {
        {{0, 10, 0}, true, 960, 540},
        {{0, 10, 5}, true, 960, 270},
        {{-10 * aspect * 0.5f, 10, -5}, true, 480, 810},
        {{0, 10, 10.9f}, true, 960, 540 - 540 * 1.09f},
        {{0, 10, 11.1f}, false, 0, 0},
        {{10 * aspect * 1.04f, 10, 0}, true, 960 + 960 * 1.04f, 540},
        {{10 * aspect * 1.06f, 10, 0}, false, 0, 0},
        {{0, -10, 0}, false, 0, 0}, // behind the camera
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y << "," << c.point.z);
        Projected p = project(camera, screen, c.point);
        EXPECT_EQ(p.on_screen, c.on_screen);
        // The coordinates are compared only for points on screen; the zeros in the other cases are
        // fillers.
        if (c.on_screen) {
            EXPECT_NEAR(p.x, c.x, 0.05f);
            EXPECT_NEAR(p.y, c.y, 0.05f);
        }
        // The distance is the straight line to the point, not the depth along the view, and it is
        // filled in even for points off screen or behind the camera.
        EXPECT_NEAR(
            p.distance,
            std::sqrt(c.point.x * c.point.x + c.point.y * c.point.y + c.point.z * c.point.z),
            1e-3f);
    }
}

TEST_F(SpeechProjection, TheCameraTurnsAndItsFieldOfViewScales) {
    // Looking along +x from (5, 0, 0) at 50 degrees: tan 25° = 0.46631.
    Camera camera;
    camera.position = {5, 0, 0};
    camera.forward = {1, 0, 0};
    camera.right = {0, -1, 0};
    camera.up = {0, 0, 1};
    camera.fov_degrees = 0.5f; // replaced by 50
    // The point lies 10 ahead of the camera and half of 10 × tan 25° above it, so its normalised
    // height is 0.5 and y is 540 - 270 = 270. Without the replaced field of view it would land far
    // outside the screen.
    Projected p = project(camera, screen_of(1920, 1080), {15, 0, 0.46631f * 10 * 0.5f});
    EXPECT_TRUE(p.on_screen);
    EXPECT_NEAR(p.x, 960, 0.05f);
    EXPECT_NEAR(p.y, 270, 0.5f);
}

TEST_F(SpeechSight, ProbesAreDueEvery400MsPerLine) {
    LineDraw draw;
    // A line that has had no probe is due even at time 0, so an untouched probe time must not be
    // taken for a probe made at 0.
    EXPECT_TRUE(probe_due(draw, 0));
    (void)record_probe(draw, true, 1000);
    EXPECT_FALSE(probe_due(draw, 1399));
    EXPECT_TRUE(probe_due(draw, 1400));
}

TEST_F(SpeechSight, AHitSeesThePedWhenCloseToTheTargetOrOnItsVehicle) {
    ScriptHandle ped{{0x1234, 0}}, car{{0x5678, 0}}, other{{0x9999, 0}};
    // The target and the hits share x and z, so the gap is simply 10 - y: a hit at 9.41 is 0.59
    // short and passes, one at 9.3 is 0.7 short and fails. The ped and its car count however far
    // short the hit is, as with the ped hit at 8.
    SightTarget target{{0, 10, 2}, ped, car};
    struct Case {
        const char* what;
        ProbeHit hit;
        bool sees;
    } cases[] = {
        {"nothing hit", ProbeHit{}, true},
        {"0.59 m short", ProbeHit{true, {0, 9.41f, 2}, {}, {}, other}, true},
        {"0.7 m short", ProbeHit{true, {0, 9.3f, 2}, {}, {}, other}, false},
        {"a wall", ProbeHit{true, {0, 5, 2}, {}, {}, {}}, false},
        {"the ped's own car", ProbeHit{true, {0, 5, 2}, {}, {}, car}, true},
        {"the ped", ProbeHit{true, {0, 8, 2}, {}, {}, ped}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(probe_sees(c.hit, target), c.sees);
    }
    // On foot: a hit on some entity without a handle is not the ped's vehicle.
    SightTarget on_foot{{0, 10, 2}, ped, {}};
    EXPECT_FALSE(probe_sees(ProbeHit{true, {0, 5, 2}, {}, {}, {}}, on_foot));
}

// The first probe settles the unknown state without reporting a change. After that a visible line
// needs two misses in a row, so one stray miss doesn't make it flicker: in "smsm" the hit between
// the misses starts the count again. A single hit is enough to come back, and further misses on a
// covered line report nothing.
TEST_F(SpeechSight, AnUnknownLineIsCoveredAtOnceAVisibleOneAtTheSecondMiss) {
    // Each case: the probes in order ('s' sees, 'm' misses), the state and the changes seen.
    struct Case {
        const char* probes;
        Sight last;
        const char* changes; // 'o' out of sight, 'b' back in sight, '-' none
    } cases[] = {
        {"m", Sight::Covered, "-"},       {"s", Sight::Visible, "-"},
        {"sm", Sight::Visible, "--"},     {"smm", Sight::Covered, "--o"},
        {"smsm", Sight::Visible, "----"}, {"smms", Sight::Visible, "--ob"},
        {"mms", Sight::Visible, "--b"},   {"smmmmm", Sight::Covered, "--o---"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.probes);
        LineDraw draw;
        std::string changes;
        u64 now = 100;
        // Time moves on by 400 ms per probe, the interval at which probes fall due.
        for (const char* p = c.probes; *p; ++p, now += 400) {
            SightChange change = record_probe(draw, *p == 's', now);
            changes += change == SightChange::out_of_sight    ? 'o'
                       : change == SightChange::back_in_sight ? 'b'
                                                              : '-';
        }
        EXPECT_EQ(draw.sight, c.last);
        EXPECT_EQ(changes, c.changes);
    }
    LineDraw draw;
    // The count of misses has to stop at 255. Wrapped to eight bits, 300 misses would read as 44,
    // and the 256th would read as 0, as if the line had just been seen.
    for (int i = 0; i < 300; ++i) (void)record_probe(draw, false, u64(i) * 400);
    EXPECT_EQ(draw.covered_in_a_row, 255);
}

// With Subtitles a line out of sight is kept from priority 1 on, while with Bubbles it is hidden
// whatever its priority. Auto draws a bubble for a visible line and falls back to a subtitle for
// an unseen one with priority. The display wish changes only Auto here: 1 allows a bubble or
// nothing, even at priority 2, and 2 turns a visible line into a subtitle. The unknown wish 3
// gives the same results as 0.
TEST_F(SpeechDrawMode, TheSettingTheWishThePriorityAndVisibilityDecide) {
    using M = SpeechMode;
    using D = DrawMode;
    struct Case {
        M setting;
        u8 display, priority;
        bool visible;
        D mode;
    } cases[] = {
        {M::Subtitles, 0, 0, true, D::Subtitle},  {M::Subtitles, 0, 0, false, D::Hidden},
        {M::Subtitles, 1, 1, false, D::Subtitle}, {M::Bubbles, 0, 2, true, D::Bubble},
        {M::Bubbles, 2, 2, false, D::Hidden},     {M::Bubbles, 0, 0, false, D::Hidden},
        {M::Auto, 0, 0, true, D::Bubble},         {M::Auto, 0, 1, false, D::Subtitle},
        {M::Auto, 0, 0, false, D::Hidden},        {M::Auto, 2, 0, true, D::Subtitle},
        {M::Auto, 2, 0, false, D::Hidden},        {M::Auto, 1, 2, false, D::Hidden},
        {M::Auto, 1, 0, true, D::Bubble},         {M::Auto, 3, 1, false, D::Subtitle},
        {M::Auto, 3, 0, true, D::Bubble},
    };
    for (const Case& c : cases) {
        // The casts to int matter for the messages: a u8 would be printed as a character.
        SCOPED_TRACE(::testing::Message()
                     << int(c.setting) << " display " << int(c.display) << " priority "
                     << int(c.priority) << " visible " << c.visible);
        EXPECT_EQ(decide_mode(c.setting, c.display, c.priority, c.visible), c.mode);
    }
}

// The line lives from 1000 to 3000. At 1075 it is 75 / 150 = 0.5 in, and at 2800 it has 200 of its
// last 400 ms left, again 0.5. The case at 900 lies before the start, where an unsigned now -
// start would wrap to a huge age and show the line in full.
TEST_F(SpeechOpacity, LinesFadeInOver150MsAndOutOver400Ms) {
    struct Case {
        u64 now;
        float opacity;
    } cases[] = {{1000, 0},    {1075, 0.5f}, {1150, 1}, {2000, 1},
                 {2800, 0.5f}, {3000, 0},    {3500, 0}, {900, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        EXPECT_FLOAT_EQ(time_opacity(c.now, 1000, 3000), c.opacity);
    }
}

// With a range of 25 the fade starts at 20, so 22.5 gives (25 - 22.5) / 5 = 0.5. A covered or
// off-screen line is at 0 even close by, and so is one whose distance is NaN.
TEST_F(SpeechOpacity, BubblesFadeFrom80PercentOfTheDistance) {
    struct Case {
        float distance;
        bool covered, on_screen;
        float opacity;
    } cases[] = {{5, false, true, 1},  {20, false, true, 1}, {22.5f, false, true, 0.5f},
                 {25, false, true, 0}, {40, false, true, 0}, {5, true, true, 0},
                 {5, false, false, 0}, {nan, false, true, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        EXPECT_FLOAT_EQ(distance_opacity(c.distance, 25, c.covered, c.on_screen), c.opacity);
    }
}

// A step is at most 0.004 times the elapsed time: 16 ms takes 1 down to 0.936. The step stops at
// the target, so 0.5 reaches 0.6 and doesn't go on to 0.9. After a gap of 5000 ms only 1000 count,
// hence 4 and not 10.
TEST_F(SpeechOpacity, TheShownValueMovesAtMost0Point004PerMsForASecondAtMost) {
    struct Case {
        float shown, target;
        u64 elapsed;
        float result;
    } cases[] = {{0, 1, 100, 0.4f},       {0, 1, 250, 1},   {0, 1, 0, 0},         {1, 0, 50, 0.8f},
                 {0.5f, 0.6f, 100, 0.6f}, {0, 10, 5000, 4}, {1, 0.3f, 16, 0.936f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed);
        EXPECT_NEAR(approach(c.shown, c.target, c.elapsed), c.result, 1e-5f);
    }
}

// The three factors and the distance band are multiplied, rounded to steps of 5 % and then
// clamped. The nearer bands end just below 8 and 16, so 8 itself already gives 90 and 16 gives 75.
// A product of 2 × 2 × 1.5 would be 600 % and is cut to 400, and a NaN factor ends at the least
// size, 25.
TEST_F(SpeechTextSize, SizesComeInStepsOf5By25To400) {
    struct Case {
        float scale, line, setting, distance;
        u32 percent;
    } cases[] = {
        {1, 1, 1, 5, 100},    {1, 1, 1, 8, 90}, // 17.5 steps round to 18
        {1, 1, 1, 15.9f, 90}, {1, 1, 1, 16, 75},
        {1, 1, 1, 100, 75},   {240.0f / 1080, 1, 1, 5, 25}, // 4 steps: below the least
        {2, 2, 1.5f, 5, 400}, {1, 0.5f, 1, 5, 50},
        {1, nan, 1, 5, 25},   {1.3333f, 1, 1, 5, 135}, // 26.67 steps round to 27
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.scale << " " << c.line << " " << c.distance);
        EXPECT_EQ(text_size_percent(c.scale, c.line, c.setting, distance_band(c.distance)),
                  c.percent);
    }
    EXPECT_EQ(text_size_percent(1, 1, 1), 100u); // subtitles: no distance band
}

TEST_F(SpeechSubtitles, TwoAreStackedUpwardsFrom82Percent) {
    SubtitleStack stack(screen_of(1920, 1080));
    EXPECT_FALSE(stack.full());
    Projected first = stack.place(40);
    EXPECT_FLOAT_EQ(first.x, 960);
    EXPECT_FLOAT_EQ(first.y, 1080 * 0.82f);
    Projected second = stack.place(60);
    // The second item goes up by its own height of 60 and a gap of 6. The 40 of the first plays no
    // part, because an item extends downwards from its y.
    EXPECT_FLOAT_EQ(second.y, 1080 * 0.82f - 66);
    EXPECT_TRUE(stack.full());

    // 640 by 540 is still large enough to be used as it is. The second y is 442.8 - (20 + 3) =
    // 419.8.
    SubtitleStack small(screen_of(640, 540)); // scale 0.5: a gap of 3 px
    (void)small.place(20);
    EXPECT_FLOAT_EQ(small.place(20).y, 540 * 0.82f - 23);
}

// Converting a float outside the integer's range is undefined in C++, so the limits and NaN need
// handling before the cast. Values in range are cut towards zero: -3.7 becomes -3.
TEST_F(SpeechFrameText, FloatsBecomeSaturatedIntegersAndNotANumberZero) {
    struct Case {
        float v;
        i32 n;
    } cases[] = {{12.9f, 12},
                 {-3.7f, -3},
                 {nan, 0},
                 {1e10f, 2147483647},
                 {-1e10f, -2147483647 - 1},
                 {std::numeric_limits<float>::infinity(), 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(saturating_int(c.v), c.n);
    }
}

TEST_F(SpeechFrameText, ItemsAreElevenTabSeparatedFieldsOnALineEach) {
    String frame;
    DrawItem bubble;
    bubble.x = 960.7f;
    bubble.y = -12.2f;
    bubble.size_percent = 90;
    // The opacity is rounded to whole percent, 28.7 to 29, whereas positions and widths are cut:
    // 960.7 becomes 960 and 123.9 becomes 123.
    bubble.opacity = 0.287f;
    bubble.colour = 0xFF80FF10; // only the low 24 bits
    bubble.width = 123.9f;
    bubble.height = 40;
    bubble.lines = 2;
    bubble.text = "Hello\rthere";
    bubble.label = "\xE2\x98\x85 Bob";
    append_frame_item(frame, bubble);
    // The fields left unset show the defaults of an item: size 100, colour 0, no height, no lines
    // and an empty label. The others test the limits: an opacity of 1.5 becomes 100 and a width of
    // -4 becomes 0.
    DrawItem subtitle;
    subtitle.kind = ItemKind::Subtitle;
    subtitle.x = nan;
    subtitle.y = 1e12f;
    subtitle.opacity = 1.5f;
    subtitle.width = -4;
    subtitle.text = "Hi";
    append_frame_item(frame, subtitle);
    // The line break stands between items and not after the last one. The empty label still has
    // its tab, which keeps the count at eleven fields. The \r inside the text stays, as only \n
    // separates items.
    EXPECT_EQ(std::string(frame.view().data(), frame.size()),
              "b\t960\t-12\t90\t29\t8453904\t123\t40\t2\tHello\rthere\t\xE2\x98\x85 Bob\n"
              "s\t0\t2147483647\t100\t100\t0\t0\t0\t0\tHi\t");
}

TEST_F(SpeechHiding, APauseHidesAfter299MsThenCutscenesThenMenus) {
    // The pause that begins at 1100 is 299 ms old at 1399 and hides at 1400, where it takes
    // precedence over the cutscene and the menu. The one from 1600 must be timed afresh: counted
    // from 1100 it would hide at once.
    struct Step {
        u64 now;
        ScreenState state;
        HideReason reason;
        bool changed;
    } steps[] = {
        {1000, {false, false, false}, HideReason::none, false},
        {1100, {true, false, false}, HideReason::none, false},
        {1399, {true, false, false}, HideReason::none, false},
        {1400, {true, true, true}, HideReason::paused, true},
        {1500, {false, true, true}, HideReason::cutscene, true}, // the pause ended
        {1600, {true, false, true}, HideReason::menu, true},     // a new pause: not yet
        {1901, {true, false, true}, HideReason::paused, true},
        {2000, {false, false, false}, HideReason::none, true},
        {2100, {false, false, false}, HideReason::none, false},
    };
    // One object goes through all the steps, since each answer depends on the earlier ones: when
    // the pause began and which reason was last reported.
    Hiding hiding;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        bool changed = false;
        EXPECT_EQ(hiding.update(s.now, s.state, changed), s.reason);
        EXPECT_EQ(changed, s.changed);
    }
    EXPECT_EQ(hide_text(HideReason::paused), Str("game paused"));
    EXPECT_EQ(hide_text(HideReason::none), Str("screen clear: lines shown"));
}

} // namespace
} // namespace mirel::speech
