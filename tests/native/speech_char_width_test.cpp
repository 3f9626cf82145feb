// The speech layout's width estimate against what the speech movie draws: the movie check
// measures sample texts of the shipped scripts in the movie (make speech-widths writes them).
#include "speech/char_width.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <string>

namespace mirel::speech {
namespace {

// The size is passed explicitly, so the length comes from the string and not from a search for a
// terminator.
Str view(const std::string& s) {
    return Str(s.data(), s.size());
}

// Each sample row holds the size in percent, the drawn width in pixels and the text, which runs
// from the second tab to the end of the line.
TEST(SpeechCharWidth, FitsWhatTheMovieDraws) {
    std::ifstream in(std::string(MIREL_SOURCE_DIR) + "/tests/native/speech_widths.tsv");
    ASSERT_TRUE(in) << "tests/native/speech_widths.tsv";
    int samples = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Checking tab2 alone is enough: without any tab, tab1 is npos, tab1 + 1 wraps to 0 and
        // the second search fails as well.
        usize tab1 = line.find('\t'), tab2 = line.find('\t', tab1 + 1);
        ASSERT_NE(tab2, std::string::npos) << line;
        float size = std::stof(line.substr(0, tab1));
        float drawn = std::stof(line.substr(tab1 + 1, tab2 - tab1 - 1));
        std::string text = line.substr(tab2 + 1);
        float estimate = text_width(view(text), size);
        // The tolerance is relative: a text drawn 200 px wide may be estimated at 194 to 206 px.
        EXPECT_NEAR(estimate / drawn, 1.0f, 0.03f)
            << '"' << text << "\" at " << size << " %: " << estimate << " px, drawn " << drawn;
        ++samples;
    }
    // Without this floor a file holding only comments would pass with nothing compared.
    EXPECT_GE(samples, 30) << "the movie check measures 12 texts at 3 sizes";
}

TEST(SpeechCharWidth, TextsOutsideTheTable) {
    const float em = font_px(100);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        std::string text;
        float size;
        float expected;
    };
    // The literal with the zero-width space is split because a hex escape takes in all hex digits
    // that follow, so the last "a" would join \x8B. The bytes D4 80 decode to U+0500.
    const Case cases[] = {
        {"empty", "", 100, 0},
        {"no size", "abc", 0, 0},
        {"negative size", "abc", -50, 0},
        {"size not a number", "abc", nan, 0},
        {"a combining accent adds nothing", "e\xCC\x81", 100, char_width('e', 100)},
        {"a zero-width space adds nothing",
         "a\xE2\x80\x8B"
         "a",
         100, 2 * char_width('a', 100)},
        {"CJK takes an em each", "\xE4\xB8\x80\xE4\xBA\x8C", 100, 2 * em},
        {"a script the font lacks", "\xD4\x80", 100, char_width(0x500, 100)},
        {"each invalid byte as U+FFFD", "a\xFF\xC3", 100,
         char_width('a', 100) + 2 * char_width(0xFFFD, 100)},
        {"a sequence cut at the end", "\xE2\x80", 100, 2 * char_width(0xFFFD, 100)},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(text_width(view(c.text), c.size), c.expected) << c.name;
    // A character the table lacks is never counted narrower than half an em: the layout would
    // let such a line run out of its bubble.
    EXPECT_GE(char_width(0x500, 100), 0.5f * em);
    EXPECT_GE(char_width(0xFFFD, 100), 0.5f * em);
}

TEST(SpeechCharWidth, ScalesWithTheSize) {
    // The mixed Cyrillic and Polish text makes multi-byte characters scale linearly too, not just
    // ASCII.
    Str text = "Привет, Zażółć";
    EXPECT_FLOAT_EQ(text_width(text, 200), 2 * text_width(text, 100));
    EXPECT_FLOAT_EQ(text_width(text, 25) * 4, text_width(text, 100));
    EXPECT_FLOAT_EQ(lines_height(4, 100), 4 * line_pitch_em * font_px_at_full_size);
    // Two lines at half size are as high as one at full size.
    EXPECT_FLOAT_EQ(lines_height(2, 50), line_height(100));
    EXPECT_FLOAT_EQ(lines_height(0, 100), 0);
}

} // namespace
} // namespace mirel::speech
