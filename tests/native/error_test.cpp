// Error kinds: their English texts, names, keys, the debugging form and the player's text.
#include "module_fixture.h"

#include "i18n/languages.h"
#include "i18n/translate.h"
#include "sys/error.h"

#include <string>

namespace mirel::testing {
namespace {

// Copies by length, not up to a terminator, so a zero byte inside a text survives into the
// comparison.
std::string str(Str s) {
    return std::string(s.data(), s.size());
}

// One row holds all that is expected of one kind. `text` is what the log shows and `english` what
// the player reads; the two often differ in wording.
struct KindCase {
    Error error;
    u8 number;
    const char* name;
    const char* text; // with the payload "P" in place
    const char* key;
    const char* english; // the player's English text, payload "P" in place
};

// The payload "P" shows where {what} went.
const KindCase kind_cases[] = {
    {Error::not_in_game(), 0, "NotInGame", "not in game (no player yet)", "error.not_in_game",
     "Not in the game yet (no player)"},
    {Error::entity_gone(), 1, "EntityGone", "the entity no longer exists", "error.entity_gone",
     "It no longer exists"},
    {Error::unknown_model(), 2, "UnknownModel", "the game has no such model", "error.unknown_model",
     "The game has no such model"},
    {Error::wrong_model_kind(), 3, "WrongModelKind", "wrong kind of model",
     "error.wrong_model_kind", "Wrong kind of model"},
    {Error::model_streaming(), 4, "ModelStreaming", "the model is still streaming in",
     "error.model_streaming", "The model is still loading"},
    {Error::model_not_loaded(), 5, "ModelNotLoaded", "the model did not stream in in time",
     "error.model_not_loaded", "The model did not load in time"},
    {Error::unknown_weapon(), 6, "UnknownWeapon", "the game has no such weapon",
     "error.unknown_weapon", "The game has no such weapon"},
    {Error::no_inventory(), 7, "NoInventory", "the ped has no inventory", "error.no_inventory",
     "No inventory"},
    {Error::not_found(), 8, "NotFound", "nothing found", "error.not_found", "Nothing found"},
    {Error::invalid_argument("P"), 9, "InvalidArgument", "invalid argument: P",
     "error.invalid_argument", "Invalid value: P"},
    {Error::refused("P"), 10, "Refused", "the game refused: P", "error.refused",
     "The game refused: P"},
    {Error::unsupported("P"), 11, "Unsupported", "not supported in this build yet: P",
     "error.unsupported", "Not supported in this game build yet: P"},
    {Error::io("P"), 12, "Io", "file error: P", "error.io", "File error: P"},
    {Error::no_such_export(), 13, "NoSuchExport",
     "no such mod or export (or the mod isn't running)", "error.no_such_export",
     "No such mod (or it isn't running)"},
    {Error::busy(), 14, "Busy", "the other mod is busy; try again", "error.busy",
     "The other mod is busy, try again"},
    {Error::failed("P"), 15, "Failed", "failed: P", "error.failed", "Failed: P"},
    {Error::not_ready(), 16, "NotReady", "not ready yet", "error.not_ready", "Not ready yet"},
};
// A new kind without a row here stops the build. Only the count is compared, so the rows' order is
// free and each row carries its own number.
static_assert(sizeof(kind_cases) / sizeof(kind_cases[0]) == error_kind_count);

class ErrorTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
    // The current language is shared by all tests. Left on German, it would break the English
    // texts that other tests expect.
    void TearDown() override { i18n::set_current_language(i18n::english); }
};

TEST_F(ErrorTest, EveryKindHasItsNumberNameTextAndKey) {
    for (const KindCase& c : kind_cases) {
        SCOPED_TRACE(c.name);
        ErrorKind kind = c.error.kind();
        EXPECT_EQ(u8(kind), c.number);
        EXPECT_EQ(str(Error::kind_name(kind)), c.name);
        EXPECT_EQ(str(c.error.text()), c.text);
        EXPECT_EQ(str(Error::translation_key(kind)), c.key);
        EXPECT_EQ(str(i18n::localized(c.error)), c.english);
        // Only the five payload kinds carry `what`, and their texts show it.
        EXPECT_EQ(Error::has_payload(kind), std::string(c.text).ends_with(": P"));
        // A payload kind prints as Failed("P"), with quotes, and the others as the bare name, such
        // as NotReady.
        EXPECT_EQ(str(c.error.diagnostic()),
                  Error::has_payload(kind) ? std::string(c.name) + "(\"P\")" : c.name);
    }
}

TEST_F(ErrorTest, PayloadGoesInUnchanged) {
    Error refused = Error::refused("the probe gave no result");
    EXPECT_EQ(str(refused.text()), "the game refused: the probe gave no result");
    EXPECT_EQ(str(i18n::localized(refused)), "The game refused: the probe gave no result");
    // A payload that looks like a placeholder is not filled again.
    Error odd = Error::failed("{what} and {what}");
    EXPECT_EQ(str(odd.text()), "failed: {what} and {what}");
    EXPECT_EQ(str(i18n::localized(odd)), "Failed: {what} and {what}");
    EXPECT_EQ(str(Error::unknown_weapon().text()), "the game has no such weapon");
    EXPECT_EQ(str(Error::not_ready().text()), "not ready yet");
    // Two errors are equal only if both kind and payload match; the next two lines change one of
    // these at a time.
    EXPECT_EQ(Error::refused("a"), Error::refused("a"));
    EXPECT_FALSE(Error::refused("a") == Error::refused("b"));
    EXPECT_FALSE(Error::refused("a") == Error::failed("a"));
}

TEST_F(ErrorTest, DiagnosticEscapesThePayload) {
    // The written \0 is part of the payload, and the literal adds a terminator of its own. sizeof
    // counts both, so taking off 1 keeps the first and drops the second.
    static constexpr char payload[] = "say \"hi\"\\ \n\r\t\x01\x7f end\0";
    Error io = Error::io(Str(payload, sizeof(payload) - 1));
    EXPECT_EQ(str(io.diagnostic()), "Io(\"say \\\"hi\\\"\\\\ \\n\\r\\t\\u{1}\\u{7f} end\\0\")");
    // An empty payload still shows its quotes, which tells it from a kind that has none.
    EXPECT_EQ(str(Error::invalid_argument("").diagnostic()), "InvalidArgument(\"\")");
    // The two bytes of a valid non-ASCII character pass through unescaped.
    EXPECT_EQ(str(Error::invalid_argument("h\xC3\xA9").diagnostic()),
              "InvalidArgument(\"h\xC3\xA9\")");
}

TEST_F(ErrorTest, LocalizedFollowsTheMenuLanguage) {
    // Languages are set by number, so the code is looked up first.
    i18n::set_current_language(i18n::number_of(*i18n::find_language("de")));
    EXPECT_EQ(str(i18n::localized(Error::failed("x"))), "Fehlgeschlagen: x");
    EXPECT_EQ(str(i18n::localized(Error::not_ready())), "Noch nicht bereit");
    // The log text stays English whatever the menu language.
    EXPECT_EQ(str(Error::failed("x").text()), "failed: x");

    // With this language chosen the player's text comes out in English, not as an empty text or
    // the bare key.
    i18n::set_current_language(i18n::number_of(*i18n::find_language("ko")));
    EXPECT_EQ(str(i18n::localized(Error::io("store.txt"))), "File error: store.txt");
}

TEST_F(ErrorTest, EveryLanguageFillsThePayload) {
    // A text unlikely to occur in any translation, so finding it means that the payload was filled
    // in.
    constexpr Str payload = "PAYLOAD-42";
    const Error with_payload[] = {Error::invalid_argument(payload), Error::refused(payload),
                                  Error::unsupported(payload), Error::io(payload),
                                  Error::failed(payload)};
    for (u32 n = 0; n < i18n::language_count; ++n) {
        // Languages without menus are left out, so a translation missing there does not fail this
        // test.
        if (!i18n::language(n).menus) continue;
        i18n::set_current_language(n);
        for (const KindCase& c : kind_cases) {
            SCOPED_TRACE(str(i18n::language(n).code) + " " + c.name);
            std::string text = str(i18n::localized(c.error));
            // Getting the key back would mean that no text was found. No payload used here
            // contains a brace, so one left in the text is a placeholder that was not filled.
            EXPECT_NE(text, c.key);
            EXPECT_EQ(text.find('{'), std::string::npos) << text;
        }
        for (const Error& error : with_payload) {
            std::string text = str(i18n::localized(error));
            std::size_t at = text.find(str(payload));
            EXPECT_NE(at, std::string::npos) << str(i18n::language(n).code) << ": " << text;
            // The payload must appear exactly once, so the second search starts one past the first
            // hit. If there was no hit, npos + 1 wraps to 0 and this search finds nothing either,
            // which leaves only the check above to fail.
            EXPECT_EQ(text.find(str(payload), at + 1), std::string::npos) << text;
        }
    }
}

} // namespace
} // namespace mirel::testing
