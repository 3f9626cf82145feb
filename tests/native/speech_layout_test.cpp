// Speech text to drawn lines: white space, the label line, wrapping at the text size and the
// cut at the line limit.
#include "speech/render/layout.h"
#include "speech/render/movie_metrics.h"

#include "sys/utf8.h"

#include "module_fixture.h"
#include "speech_test_metrics.h"

#include <gtest/gtest.h>

#include <string>

namespace mirel::speech {
namespace {

// Runs text, labels, sizes and boxes through the speech layout functions and compares the strings,
// line counts and pixel sizes that come back. Drawn lines sit in one string, parted by '\r', and
// small helpers copy results into std::string by size. The layout tests measure with even metrics,
// so that a width is a character count times a fixed step; the last one takes the movie's own
// measures and checks bounds instead of exact figures.
class SpeechLayout : public ::testing::Test {
  protected:
    void SetUp() override { testing::use_host_services(); }
};

constexpr TextMetrics metrics = speech_test::even_metrics;
using speech_test::twenty_high;

std::string even(const std::string& text) {
    String out;
    append_even_spaced(out, Str(text.data(), text.size()));
    return std::string(out.view().data(), out.size());
}

// A run of white space, Unicode spaces included, becomes one space between words and nothing at
// the ends, while other controls go without leaving a gap. Some literals are split because a hex
// escape takes in any hex digit after it, as it would the b of "break".
TEST_F(SpeechLayout, WhiteSpaceRunsBecomeOneSpaceAndControlsGo) {
    struct Case {
        std::string text, expected;
    } cases[] = {
        {"  hello   world  ", "hello world"},
        {"a\t\tb\r\nc", "a b c"},
        {"no\xC2\xA0"
         "break\xE2\x80\x83"
         "em\xE3\x80\x80"
         "ideo",
         "no break em ideo"},
        {"line\xE2\x80\xA8"
         "sep",
         "line sep"},
        {std::string("nul\0inside", 10), "nulinside"},
        {"bell\x07 and del\x7F", "bell and del"},
        {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
        {" \t\n ", ""},
        {"h\xC3\xA9llo w\xC3\xB6rld", "h\xC3\xA9llo w\xC3\xB6rld"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(even(c.text), c.expected);
    }
}

// Both parts are evened first and joined by a space just when both have something left, so a blank
// glyph with a blank label gives an empty line, not a lone space.
TEST_F(SpeechLayout, TheLabelLineIsTheGlyphAndTheLabelOrEitherAlone) {
    struct Case {
        const char *glyph, *label, *expected;
    } cases[] = {
        {"\xE2\x98\x85", "Old  Bob", "\xE2\x98\x85 Old Bob"},
        {"\xE2\x98\x85", "", "\xE2\x98\x85"},
        {"", " Bob ", "Bob"},
        {" ", "\t", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        String out;
        append_label_line(out, Str::from_cstr(c.glyph), Str::from_cstr(c.label));
        EXPECT_EQ(std::string(out.view().data(), out.size()), c.expected);
    }
}

std::string text_of(const LaidOut& laid) {
    return std::string(laid.text.view().data(), laid.text.size());
}

// The space at a break is replaced by '\r' and counts for neither line. At 200 % a character is 20
// px: 8 + 1 + 9 characters would need 360 px of the 340, so the second word moves down, and 9 + 1
// + 4 give the 280 px expected.
TEST_F(SpeechLayout, WordsWrapToTheWidthLessTheMarginAtTheSize) {
    // A bubble of 360 px leaves 340: 34 characters at 100 %, 17 at 200 %.
    struct Case {
        std::string text;
        u32 size;
        LayoutBox box;
        std::string expected;
        u32 lines;
        float width;
    } cases[] = {
        {"short", 100, bubble_box, "short", 1, 50},
        {std::string(34, 'a'), 100, bubble_box, std::string(34, 'a'), 1, 340},
        {std::string(30, 'a') + " bbbb", 100, bubble_box, std::string(30, 'a') + "\rbbbb", 2, 300},
        {"aaaaaaaa bbbbbbbbb cccc", 200, bubble_box, "aaaaaaaa\rbbbbbbbbb cccc", 2, 280},
        // A word wider than a line is broken between characters.
        {std::string(40, 'x'), 100, bubble_box, std::string(34, 'x') + "\r" + std::string(6, 'x'),
         2, 340},
        // Subtitles: 880 px of room, 88 characters at 100 %.
        {std::string(85, 's') + " tail", 100, subtitle_box, std::string(85, 's') + "\rtail", 2,
         850},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        LaidOut laid;
        lay_out(laid, Str(c.text.data(), c.text.size()), Str(), c.size, c.box, metrics);
        EXPECT_EQ(text_of(laid), c.expected);
        EXPECT_EQ(laid.lines, c.lines);
        EXPECT_FLOAT_EQ(laid.width, c.width);
        EXPECT_FLOAT_EQ(laid.height, float(c.lines) * twenty_high(float(c.size)));
    }
}

TEST_F(SpeechLayout, TextBeyondTheLineLimitEndsTheLastLineWithAnEllipsisThatFits) {
    // 2 lines of 87 characters: words of 10 letters, 8 to a line.
    std::string text;
    // Thirty words would need four lines at eight a line, so the limit of two has to cut.
    for (int i = 0; i < 30; ++i) text += (i ? " " : "") + std::string(10, char('a' + i % 26));
    LaidOut laid;
    LayoutBox box{890, 2};
    lay_out(laid, Str(text.data(), text.size()), Str(), 100, box, metrics);
    ASSERT_EQ(laid.lines, 2u);
    std::string shown = text_of(laid);
    std::string last = shown.substr(shown.find('\r') + 1);
    EXPECT_EQ(last.substr(last.size() - 3), "\xE2\x80\xA6");
    // The last line gave up its eighth word for the mark: 7 words, 6 spaces and "…".
    EXPECT_EQ(last.size(), 7 * 10 + 6 + 3u);
    EXPECT_LE(laid.width, box.width_px - layout_margin_px);

    // Exactly as much text as the lines hold gets no mark.
    std::string full = std::string(34, 'a') + " " + std::string(34, 'b');
    // The space between the two words becomes the break, so nothing is left over to cut.
    lay_out(laid, Str(full.data(), full.size()), Str(), 100, LayoutBox{360, 2}, metrics);
    EXPECT_EQ(text_of(laid), std::string(34, 'a') + "\r" + std::string(34, 'b'));
}

TEST_F(SpeechLayout, ABubblesLabelHasALineOfItsOwnAt85Percent) {
    LaidOut laid;
    lay_out(laid, "hi there", "\xE2\x98\x85 Bob", 100, bubble_box, metrics);
    // The count is of the text's lines alone; the label's line shows up in the height below.
    EXPECT_EQ(laid.lines, 1u);
    EXPECT_FLOAT_EQ(laid.height, 20 + 17);
    EXPECT_FLOAT_EQ(laid.width, 80); // "hi there" is wider than "★ Bob" at 8.5 px a character

    std::string label(50, 'L');
    lay_out(laid, "hi", Str(label.data(), label.size()), 100, bubble_box, metrics);
    std::string shown(laid.label.view().data(), laid.label.size());
    // 340 px at 8.5 px a character hold 40: 39 letters and the mark.
    EXPECT_EQ(shown, std::string(39, 'L') + "\xE2\x80\xA6");
    EXPECT_FLOAT_EQ(laid.width, 340);
}

// An inline label is part of the width but adds no height. 83 characters of text make 830 + 50 =
// 880 px and just fit; one letter more sends "bb" down and leaves 50 + 810 = 860.
TEST_F(SpeechLayout, ASubtitlesLabelTakesItsRoomFromTheFirstLine) {
    // "Bob: " is 50 px of the 880: the first line holds 83 characters, the second 88.
    struct Case {
        std::string text, expected;
        float width;
    } cases[] = {
        {std::string(80, 'a') + " bb", std::string(80, 'a') + " bb", 880},
        {std::string(81, 'a') + " bb", std::string(81, 'a') + "\rbb", 860},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        LaidOut laid;
        lay_out(laid, Str(c.text.data(), c.text.size()), "Bob", 100, subtitle_box, metrics);
        EXPECT_EQ(text_of(laid), c.expected);
        EXPECT_FLOAT_EQ(laid.width, c.width);
        EXPECT_FLOAT_EQ(laid.height, 20.0f * float(laid.lines));
    }
    // A label may take half the strip at most.
    std::string label(60, 'L');
    LaidOut laid;
    lay_out(laid, "hi", Str(label.data(), label.size()), 100, subtitle_box, metrics);
    EXPECT_EQ(laid.label.size(), 41u + 3u); // 41 letters and "…" in 440 px less ": "
}

// No exact width is written here: the lines that come back are measured again with the same
// metrics the layout used.
TEST_F(SpeechLayout, WithTheMoviesMeasuresEveryLineFitsItsBox) {
    const std::string text =
        "Ein langer Satz, der weit über das hinausgeht, was eine Sprechblase fasst: "
        "\xD0\x94\xD0\xBB\xD0\xB8\xD0\xBD\xD0\xBD\xD0\xB0\xD1\x8F "
        "\xD1\x84\xD1\x80\xD0\xB0\xD0\xB7\xD0\xB0, and then some more words to say, "
        "so that it must be cut somewhere near its end.";
    const TextMetrics movie = movie_text_metrics();
    for (LayoutBox box : {bubble_box, subtitle_box}) {
        for (u32 size : {50u, 100u, 175u}) {
            SCOPED_TRACE(::testing::Message() << box.width_px << " px at " << size << " %");
            LaidOut laid;
            lay_out(laid, Str(text.data(), text.size()), "Bob", size, box, movie);
            EXPECT_GE(laid.lines, 1u);
            EXPECT_LE(laid.lines, box.max_lines);
            std::string shown = text_of(laid);
            usize start = 0;
            for (u32 i = 0; i < laid.lines; ++i) {
                // On the last line find gives npos and substr takes the rest; npos + 1 then wraps
                // to 0, which is why the walk is counted by laid.lines and not by the search.
                usize end = shown.find('\r', start);
                std::string line =
                    shown.substr(start, end == std::string::npos ? end : end - start);
                float room = box.width_px - layout_margin_px;
                // An inline label shares the first line with the text, so that line has less room
                // than the others.
                if (i == 0 && box.label_inline) room -= movie.width(Str("Bob: "), float(size));
                EXPECT_LE(movie.width(Str(line.data(), line.size()), float(size)), room + 0.01f)
                    << line;
                start = end + 1;
            }
            EXPECT_LE(laid.width, box.width_px - layout_margin_px + 0.01f);
        }
    }
}

} // namespace
} // namespace mirel::speech
