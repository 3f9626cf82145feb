// The speech host's game entries looked up by name in the stand-in game's image: what each
// call reads and changes there, how each failure of the game's answer is reported, and what a
// build without an entry says.
#include "engine/speech_functions.h"
#include "game_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace mirel::testing {
namespace {

using engine::SpeechEntry;
using engine::SpeechFunctions;

// Makes a std::string of the error text so that it can be streamed into an assertion message.
std::string text_of(const Error& e) {
    return e.text().c_str();
}

// The tests set the state of the simulated game through model() and world() and read it back
// through speech. The speech member is built before the test body calls attach(), so it must be
// able to exist without a game and find its entries later.
class SpeechFunctionsTest : public GameTest {
  protected:
    sim::game::GameModel& model() { return image->model(); }
    sim::game::SpeechWorld& world() { return model().world.speech; }
    SpeechFunctions speech;
};

TEST_F(SpeechFunctionsTest, TheCameraIsTheGamesViewAsItGivesIt) {
    attach();
    // Looking from (1, 2, 3) to (1, 12, 3) points the camera along +y, which is why forward[1],
    // right[0] and up[2] are the components equal to 1.
    ASSERT_TRUE(world().camera.look_at({1, 2, 3}, {1, 12, 3}));
    world().camera.fov_degrees = 200; // out of range: the caller's business, handed on as is
    auto view = speech.camera();
    ASSERT_TRUE(view.ok()) << text_of(view.error());
    EXPECT_EQ(view.value().position[0], 1);
    EXPECT_EQ(view.value().position[1], 2);
    EXPECT_EQ(view.value().position[2], 3);
    EXPECT_FLOAT_EQ(view.value().forward[1], 1);
    EXPECT_FLOAT_EQ(view.value().right[0], 1);
    EXPECT_FLOAT_EQ(view.value().up[2], 1);
    EXPECT_EQ(view.value().fov_degrees, 200);

    world().camera.readable = false;
    EXPECT_EQ(speech.camera().error(), Error::refused(engine::speech_text::no_camera));
    // Readable again, so that the next refusal can come only from the NaN. A single bad component
    // of one axis is enough to refuse the whole view.
    world().camera.readable = true;
    world().camera.up[1] = std::nanf("");
    EXPECT_EQ(speech.camera().error(), Error::refused(engine::speech_text::camera_not_finite));
}

TEST_F(SpeechFunctionsTest, PauseCutsceneAndUiSizeFollowTheGame) {
    attach();
    EXPECT_FALSE(speech.paused().value());
    EXPECT_FALSE(speech.cutscene().value());
    // The two states are switched on one after the other, so a call that read the wrong flag would
    // show up here.
    world().paused = true;
    EXPECT_TRUE(speech.paused().value());
    EXPECT_FALSE(speech.cutscene().value());
    world().cutscene = true;
    EXPECT_TRUE(speech.cutscene().value());

    model().movie_store.ui_width = 1280;
    model().movie_store.ui_height = 200;
    auto size = speech.ui_size();
    ASSERT_TRUE(size.ok());
    EXPECT_EQ(size.value().width, 1280);
    EXPECT_EQ(size.value().height, 200); // a small size is handed on, not replaced here
    // The width and height are still stored in the model, but without a known size the call must
    // fail and not hand them on.
    world().ui_size_known = false;
    EXPECT_EQ(speech.ui_size().error(), Error::refused(engine::speech_text::no_ui_size));
}

TEST_F(SpeechFunctionsTest, SubtitlesAreShownAndRemovedByTheirIds) {
    attach();
    sim::game::SubtitleDisplay& display = world().subtitles;
    auto first = speech.show_subtitle("Bob: hello there", 2600);
    // The view covers the first 7 bytes, "Ann: hi", and the byte after them is a comma, not a NUL.
    // Passing on the bare pointer would show the rest of the literal too.
    auto second = speech.show_subtitle(Str("Ann: hi, and the rest is not hers", 7), 2000);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(second.ok());
    EXPECT_NE(first.value(), second.value());
    ASSERT_EQ(display.showing.size(), 2u);
    EXPECT_EQ(display.showing[0].text, "Bob: hello there");
    EXPECT_EQ(display.showing[0].duration_ms, 2600u);
    EXPECT_EQ(display.showing[1].text, "Ann: hi"); // a view is handed over as its own bytes

    // Removing the older subtitle first shows that the id picks the entry; taking off the latest
    // one would leave Bob's text.
    EXPECT_TRUE(speech.remove_subtitle(first.value()).ok());
    ASSERT_EQ(display.showing.size(), 1u);
    EXPECT_EQ(display.showing[0].text, "Ann: hi");
    EXPECT_EQ(display.removed_count(), 1);

    // A NUL would cut the game's C string short: refused before the game sees it.
    EXPECT_EQ(speech.show_subtitle(Str("a\0b", 3), 1000).error(),
              Error::invalid_argument(engine::speech_text::subtitle_has_nul));
    // The id 0 stands for no subtitle and is turned down as a bad argument.
    EXPECT_EQ(speech.remove_subtitle(0).error(),
              Error::invalid_argument(engine::speech_text::no_subtitle));
    display.refuse = true;
    EXPECT_EQ(speech.show_subtitle("x", 1000).error(),
              Error::refused(engine::speech_text::subtitle_refused));
    // Still the two from the start: neither the text with the NUL nor the refused one counts as
    // shown.
    EXPECT_EQ(display.shown_count(), 2);
    // The streamed front() is evaluated only when the check fails, so it isn't called on an empty
    // list.
    EXPECT_TRUE(model().protocol_errors.empty()) << model().protocol_errors.front();
}

TEST_F(SpeechFunctionsTest, APedIsFoundByItsHandleWithItsPlace) {
    attach();
    std::uint64_t bob = image->add_entity(sim::game::EntityKind::ped);
    std::uint64_t car = image->add_entity(sim::game::EntityKind::vehicle);
    model().entity_at(bob)->world.position = {4, 5, 6};
    auto found = speech.ped_of_handle(model().entity_at(bob)->handle.words[0]);
    ASSERT_TRUE(found.ok());
    EXPECT_EQ(found.value().address, bob);
    EXPECT_EQ(found.value().position[0], 4);
    EXPECT_EQ(found.value().position[2], 6);

    // Not a ped, no entity, or a ped gone since.
    EXPECT_EQ(speech.ped_of_handle(model().entity_at(car)->handle.words[0]).error(),
              Error::not_found());
    EXPECT_EQ(speech.ped_of_handle(0x7777).error(), Error::not_found());
    // The handle is kept in a local because the entity can't be asked for it after its removal.
    std::uint64_t handle = model().entity_at(bob)->handle.words[0];
    // One bad coordinate refuses the position, and the ped counts as found but unusable: the error
    // is a refusal, not not_found.
    model().entity_at(bob)->world.position[1] = std::nanf("");
    EXPECT_EQ(speech.ped_of_handle(handle).error(),
              Error::refused(engine::speech_text::position_not_finite));
    image->remove_entity(sim::game::EntityKind::ped, bob);
    EXPECT_EQ(speech.ped_of_handle(handle).error(), Error::not_found());
}

// Every entry left out of the image, one at a time: its own call fails with its text, the
// others still work, and the list of what is missing names it alone.
TEST_F(SpeechFunctionsTest, AMissingEntryIsUnsupportedAndNamedInTheMissingList) {
    struct Case {
        const char* export_name;
        SpeechEntry entry;
        const char* what;
    };
    const Case cases[] = {
        {"mirel_speech_camera", SpeechEntry::camera, "the game camera"},
        {"mirel_speech_paused", SpeechEntry::paused, "the pause state"},
        {"mirel_speech_cutscene", SpeechEntry::cutscene, "the cutscene state"},
        {"mirel_speech_ui_size", SpeechEntry::ui_size, "the UI size"},
        {"mirel_speech_show_subtitle", SpeechEntry::show_subtitle, "the subtitle display"},
        {"mirel_speech_remove_subtitle", SpeechEntry::remove_subtitle, "the subtitle removal"},
        {"mirel_speech_ped_of_handle", SpeechEntry::ped_of_handle, "finding a ped by its handle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.export_name);
        sim::game::ImageOptions options;
        options.speech_exports_left_out = {c.export_name};
        // Each round attaches an image that lacks just this one export.
        attach(options);
        // A new object per round, so that nothing looked up in the previous image can answer for
        // this one.
        SpeechFunctions fresh;
        Error missing = Error::unsupported(engine::speech_row(c.entry).missing);
        EXPECT_EQ(fresh.require(c.entry).error(), missing);
        EXPECT_EQ(std::string(fresh.missing().c_str()), c.what);
        // Generic because the calls return different result types. It counts only the error of the
        // missing entry: a call may fail for another reason, such as no ped with handle 1, and
        // still be supported.
        auto failed = [&](auto&& result) { return !result.ok() && result.error() == missing; };
        // The order must be that of SpeechEntry, since the loop below compares the index with the
        // entry's value. For the pause state only the second element may be true.
        const bool unsupported[] = {
            failed(fresh.camera()),
            failed(fresh.paused()),
            failed(fresh.cutscene()),
            failed(fresh.ui_size()),
            failed(fresh.show_subtitle("x", 100)),
            failed(fresh.remove_subtitle(1)),
            failed(fresh.ped_of_handle(1)),
        };
        // A new entry stops the build here until its call is added to the list.
        static_assert(std::size(unsupported) == engine::speech_entry_count);
        for (usize i = 0; i < engine::speech_entry_count; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(unsupported[i], i == usize(c.entry));
        }
    }
}

TEST_F(SpeechFunctionsTest, WithEveryEntryNothingIsMissingAndWithoutAGameEverythingIs) {
    attach();
    EXPECT_TRUE(speech.missing().empty());
    // A base of 0 means that no game is there. The check uses a new object, as speech has already
    // worked with the attached one.
    sim::Host::set_game_base(link_bytes(), 0);
    SpeechFunctions without;
    // The missing names are joined by commas in the order of the entries.
    EXPECT_EQ(std::string(without.missing().c_str()),
              "the game camera, the pause state, the cutscene state, the UI size, the subtitle "
              "display, the subtitle removal, finding a ped by its handle");
    EXPECT_EQ(without.paused().error().kind(), ErrorKind::Unsupported);

    // The other way to lose everything: a game is attached, but its image has none of the speech
    // exports.
    sim::game::ImageOptions options;
    options.speech_exports = false;
    attach(options);
    SpeechFunctions none;
    // The message is written out in full here, which pins the wording that the earlier test takes
    // from the table.
    EXPECT_EQ(none.camera().error(),
              Error::unsupported("the game camera isn't available on this build"));
}

} // namespace
} // namespace mirel::testing
