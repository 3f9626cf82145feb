// The movies travel inside the module in the game's movie format.
#include "resources/embedded.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace mirel::testing {
namespace {

TEST(MovieResource, MoviesAreEmbeddedInTheGamesFormat) {
    struct Case {
        const char* path;
        usize budget; // bytes: the fonts are most of it
    };
    const Case cases[] = {
        {"movies/menu.gfx", 100u * 1024},  // two faces
        {"movies/speech.gfx", 56u * 1024}, // one face
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Str movie = resources::find(Str::from_cstr(c.path));
        ASSERT_GE(movie.size(), 8u);
        std::string signature(movie.data(), 3);
        EXPECT_TRUE(signature == "CFX" || signature == "GFX") << signature;
        EXPECT_EQ(u8(movie.data()[3]), 10) << "format version";
        // The header's length counts the uncompressed file: never less than what is stored.
        std::uint32_t length = 0;
        for (int i = 0; i < 4; ++i) length |= std::uint32_t(u8(movie.data()[4 + i])) << (8 * i);
        if (signature == "GFX")
            EXPECT_EQ(length, movie.size());
        else
            EXPECT_GT(length, movie.size());
        EXPECT_LT(movie.size(), c.budget);
    }
}

TEST(MovieResource, SourcesAreNotEmbedded) {
    for (usize i = 0; i < resources::count(); ++i) {
        std::string path = resources::all()[i].path;
        EXPECT_EQ(path.find(".hx"), std::string::npos) << path;
    }
}

} // namespace
} // namespace mirel::testing
