// The shipped translation files: each parses cleanly and matches the English source.
#include "module_fixture.h"

#include "i18n/languages.h"
#include "i18n/translate.h"
#include "i18n/translation_file.h"
#include "resources/embedded.h"
#include "sys/error.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

std::string str(Str s) {
    return std::string(s.data(), s.size());
}

// Matched against whole lines, so a shipped file has to hold exactly this text, with no indent or
// trailing blank.
constexpr const char* error_block_comment = "# Why something failed (Error::localized).";

// The English source, in file order.
const std::pair<const char*, const char*> english_texts[] = {
    {"menu.search", "Search:"},
    {"menu.no_matches", "No matches"},
    {"pad.picker_title", "Mirel Mods"},
    {"prompt.ok", "OK"},
    {"prompt.cancel", "Cancel"},
    {"prompt.enter_accepts", "Enter accepts"},
    {"prompt.escape_cancels", "Escape cancels"},
    {"prompt.delete_clears", "Delete clears the text"},
    {"console.title", "Console"},
    {"console.done", "Console: done"},
    {"console.failed", "Console: failed"},
    {"console.command", "console"},
    {"console.result", "{name}: {result}"},
    {"console.result_failed", "{name} failed: {error}"},
    {"runtime.menu_unsupported", "Mirel: the menu can't be shown in this game build"},
    {"runtime.config_warnings", "Mirel: configuration warnings: {count}, details in {log}"},
    {"runtime.config_warnings_no_log",
     "Mirel: configuration warnings: {count} (no log file is written)"},
    {"error.not_in_game", "Not in the game yet (no player)"},
    {"error.entity_gone", "It no longer exists"},
    {"error.unknown_model", "The game has no such model"},
    {"error.wrong_model_kind", "Wrong kind of model"},
    {"error.model_streaming", "The model is still loading"},
    {"error.model_not_loaded", "The model did not load in time"},
    {"error.unknown_weapon", "The game has no such weapon"},
    {"error.no_inventory", "No inventory"},
    {"error.not_found", "Nothing found"},
    {"error.invalid_argument", "Invalid value: {what}"},
    {"error.refused", "The game refused: {what}"},
    {"error.unsupported", "Not supported in this game build yet: {what}"},
    {"error.io", "File error: {what}"},
    {"error.no_such_export", "No such mod (or it isn't running)"},
    {"error.busy", "The other mod is busy, try again"},
    {"error.not_ready", "Not ready yet"},
    {"error.failed", "Failed: {what}"},
};

// Owns copies of both texts, so a test can keep it without depending on the storage behind the Str
// views.
struct ShippedFile {
    std::string code;
    std::string text;
};

// Collects code and text of the languages with menus, in language table order. The per-file tests
// below take their list from here, so a language that gains menus is covered without touching
// them.
std::vector<ShippedFile> shipped_files() {
    std::vector<ShippedFile> files;
    for (u32 n = 0; n < i18n::language_count; ++n) {
        const i18n::Language& row = i18n::language(n);
        if (row.menus) files.push_back({str(row.code), str(i18n::language_file(row))});
    }
    return files;
}

// Every `{name}` of a text, sorted.
std::vector<std::string> placeholders(const std::string& text) {
    std::vector<std::string> found;
    // Resuming at open + 1 keeps repeats: "{name}: {result}" gives two entries, and a text that
    // uses {name} twice gives it twice, so a translation that drops one of them is noticed.
    for (std::size_t open = text.find('{'); open != std::string::npos;
         open = text.find('{', open + 1)) {
        std::size_t close = text.find('}', open);
        // An opening brace with no closing one after it ends the scan; what was found before it
        // still counts.
        if (close == std::string::npos) break;
        found.push_back(text.substr(open, close - open + 1));
    }
    // Word order differs between languages, so a translation may move its placeholders; sorting
    // leaves only which ones and how many to compare.
    std::sort(found.begin(), found.end());
    return found;
}

class TranslationFilesTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

// Compares two lists of paths in both directions: an embedded file without a language that has
// menus fails, and so does such a language without its file.
TEST_F(TranslationFilesTest, OneFileForEachLanguageWithMenus) {
    std::vector<std::string> embedded;
    for (usize i = 0; i < resources::count(); ++i) {
        std::string path = resources::all()[i].path;
        // Searching backwards from position 0 can match only at the very start, which makes this a
        // prefix test.
        if (path.rfind("i18n/", 0) == 0) embedded.push_back(path);
    }
    std::vector<std::string> expected;
    for (u32 n = 0; n < i18n::language_count; ++n) {
        const i18n::Language& row = i18n::language(n);
        if (row.menus) expected.push_back("i18n/" + str(row.code) + ".txt");
        // Ties the lookup to the flag as well: a language with menus must give text, one without
        // must give an empty one.
        EXPECT_EQ(i18n::language_file(row).empty(), !row.menus) << str(row.code);
    }
    // The resource table and the language table need not share an order. Sorted vectors, unlike
    // sets, would also show a path that is embedded twice.
    std::sort(embedded.begin(), embedded.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(embedded, expected);
}

// Pins keys, values and their order, so a change to the English file needs the same change in
// english_texts. The other tests can then use that table as the reference.
TEST_F(TranslationFilesTest, EnglishIsTheSource) {
    Vec<i18n::FileLine> lines = i18n::read_lines(i18n::language_file(i18n::language(0)));
    // Vectors of pairs rather than maps: a map would hide a changed order and a repeated key.
    std::vector<std::pair<std::string, std::string>> read, expected;
    for (const i18n::FileLine& line : lines) read.emplace_back(str(line.key), str(line.value));
    for (const auto& [key, value] : english_texts) expected.emplace_back(key, value);
    EXPECT_EQ(read, expected);
}

// Checks each file in two passes. The first walks its lines for non-entries, duplicates and keys
// unknown to English; the second walks the English keys for missing ones, empty texts and
// differing placeholders.
TEST_F(TranslationFilesTest, EveryFileParsesWithTheEnglishKeysAndPlaceholders) {
    std::map<std::string, std::string> english;
    for (const auto& [key, value] : english_texts) english[key] = value;

    for (const ShippedFile& file : shipped_files()) {
        // Names the file in the failures below, since the same checks run for each language.
        SCOPED_TRACE(file.code + ".txt");
        // An ASSERT leaves the whole test, so an empty file also ends the check of the files after
        // it.
        ASSERT_FALSE(file.text.empty());
        Vec<i18n::FileLine> lines = i18n::read_lines(Str(file.text.data(), file.text.size()));
        std::map<std::string, std::string> seen;
        for (const i18n::FileLine& line : lines) {
            std::string key = str(line.key);
            EXPECT_EQ(line.kind, i18n::LineKind::Entry)
                << "line " << line.number << " is no entry: " << key;
            // emplace doesn't overwrite: after a duplicate the first value stays in the map and is
            // the one compared below.
            EXPECT_TRUE(seen.emplace(key, str(line.value)).second)
                << "duplicate key " << key << " on line " << line.number;
            if (!english.count(key)) ADD_FAILURE() << "key not in English: " << key;
        }
        for (const auto& [key, text] : english) {
            auto found = seen.find(key);
            if (found == seen.end()) {
                ADD_FAILURE() << "missing key " << key;
                // Without this the checks below would dereference the end iterator.
                continue;
            }
            EXPECT_FALSE(found->second.empty()) << key;
            // For "{name} failed: {error}" a translation may put {error} first, but must keep both
            // names untranslated.
            EXPECT_EQ(placeholders(found->second), placeholders(text))
                << key << " = \"" << found->second << "\"";
        }
    }
}

// Builds the expected key order from the error kinds once, then checks in each file that the
// commented [error] block lists just those keys, in that order and without gaps.
TEST_F(TranslationFilesTest, ErrorBlockFollowsTheKindTable) {
    // The kinds' order, except that not_ready stands before failed.
    std::vector<std::string> expected_keys;
    for (usize k = 0; k < error_kind_count; ++k) {
        auto kind = ErrorKind(k);
        // Held back here and appended after the loop, which moves it behind the kinds that follow
        // it in the enum.
        if (kind == ErrorKind::Failed) continue;
        expected_keys.push_back(str(Error::translation_key(kind)));
    }
    expected_keys.push_back(str(Error::translation_key(ErrorKind::Failed)));
    // Pins the exception to the order: of the 17 error keys in english_texts, not_ready is the
    // sixteenth, index 15, and failed comes last.
    ASSERT_EQ(expected_keys[15], "error.not_ready");

    for (const ShippedFile& file : shipped_files()) {
        SCOPED_TRACE(file.code + ".txt");
        std::vector<std::string> raw;
        std::istringstream in(file.text);
        for (std::string line; std::getline(in, line);) {
            // getline drops only the newline. With CRLF endings the carriage return would stay and
            // no line would equal the comment or the header.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            raw.push_back(line);
        }
        auto comment = std::find(raw.begin(), raw.end(), error_block_comment);
        ASSERT_NE(comment, raw.end());
        EXPECT_EQ(std::count(raw.begin(), raw.end(), error_block_comment), 1);
        u32 comment_line = u32(comment - raw.begin()) + 1;
        // A comment on the last line has no header after it, and the index below would run past
        // the end.
        ASSERT_LT(comment_line, raw.size());
        EXPECT_EQ(raw[comment_line], "[error]");

        // The block: the entries on the lines right after the header, with nothing between.
        std::vector<std::string> block;
        Vec<i18n::FileLine> lines = i18n::read_lines(Str(file.text.data(), file.text.size()));
        for (const i18n::FileLine& line : lines)
            if (line.number == comment_line + 2 + block.size()) block.push_back(str(line.key));
        EXPECT_EQ(block, expected_keys);
        // No error key outside the block.
        usize error_keys = 0;
        // Counts keys by their prefix wherever they stand. The block already accounts for
        // error_kind_count of them, so an equal total leaves none elsewhere.
        for (const i18n::FileLine& line : lines)
            error_keys += str(line.key).rfind("error.", 0) == 0;
        EXPECT_EQ(error_keys, error_kind_count);
    }
}

} // namespace
} // namespace mirel::testing
