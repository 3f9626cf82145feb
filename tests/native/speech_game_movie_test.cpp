// The speech movie through the stand-in game's movie store: loaded under its own name and id,
// ready after the store's loading polls, its three functions answering, and a store that is
// missing or full reported as the renderer tells them apart.
#include "movie_fixture.h"

#include "speech/render/game_movie.h"

namespace mirel::testing {
namespace {

using namespace speech;

constexpr char movie_file[] = "GFX\x0a speech movie stand-in";

class SpeechGameMovie : public MovieTest {
  protected:
    GameSpeechMovie movie{shelf, Str(movie_file, sizeof movie_file - 1)};
};

TEST_F(SpeechGameMovie, ItLoadsBecomesReadyAndAnswersItsFunctions) {
    set_mod_position(2, 3);
    store().loading_polls = 1;
    MovieLoadAnswer answer = movie.load();
    ASSERT_EQ(answer.outcome, MovieLoadOutcome::loaded);
    EXPECT_EQ(shelf.size(), 1u);
    ASSERT_NE(store().movie_named("mirel_speech_2"), nullptr);
    EXPECT_EQ(store().movie_named("mirel_speech_2")->id, speech_movie_id(2));
    EXPECT_EQ(movie.poll_ready().value(), false);
    EXPECT_EQ(movie.poll_ready().value(), true);

    Result<String> stage = movie.call_text("root.speech_stage");
    ASSERT_TRUE(stage.ok());
    EXPECT_EQ(stage.value().view(), Str("stage ready"));
    Result<i64> drawn = movie.call_frame("b\t960\t-12\t100\t85\t16763904\t320\t48\t2\tHi\tBob");
    ASSERT_TRUE(drawn.ok());
    EXPECT_EQ(drawn.value(), 1);
    EXPECT_EQ(store().latest_speech_frame(), "b\t960\t-12\t100\t85\t16763904\t320\t48\t2\tHi\tBob");

    // A bad frame: the movie's negative answer, and its error text.
    Result<i64> failed = movie.call_frame("b\tonly three\tfields");
    ASSERT_TRUE(failed.ok());
    EXPECT_LT(failed.value(), 0);
    Result<String> why = movie.call_text("root.speech_error");
    ASSERT_TRUE(why.ok());
    EXPECT_NE(why.value().view().find("line 1"), Str::npos);
    image->model().protocol_errors.clear(); // the stand-in counts the bad frame as ours
}

TEST_F(SpeechGameMovie, ItsIdLiesPastTheMenusAndTheImages) {
    // A menu may move on by up to 64 blocks of 0x10000 and the images take the next block.
    EXPECT_GE(speech_movie_id(0), 0x4D49524Cu + 65 * 0x10000u);
    EXPECT_NE(speech_movie_id(0), speech_movie_id(1));
}

TEST_F(SpeechGameMovie, AGameWithoutAStoreHasNoMovieAFullOneCantShowIt) {
    store().room = 0;
    MovieLoadAnswer full = movie.load();
    EXPECT_EQ(full.outcome, MovieLoadOutcome::cannot_show);
    EXPECT_EQ(full.error.what(), engine::movie_text::store_full);
    EXPECT_EQ(shelf.size(), 0u);

    sim::game::ImageOptions options;
    options.movie_store = false;
    attach(options);
    MovieLoadAnswer none = movie.load();
    EXPECT_EQ(none.outcome, MovieLoadOutcome::no_movie);
    EXPECT_EQ(none.error.what(), engine::movie_text::store_misplaced);
}

} // namespace
} // namespace mirel::testing
