// Choosing the language, reading translation files and looking texts up.
#include "module_fixture.h"

#include "i18n/languages.h"
#include "i18n/translate.h"
#include "i18n/translation_file.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

// Copies by pointer and length, so the text needs no closing zero byte, and gives the checks a
// type they can compare and print.
std::string str(Str s) {
    return std::string(s.data(), s.size());
}

// Every test here leaves the process-wide language as English for the tests after it.
class I18nTest : public ::testing::Test {
  protected:
    // These tests call the i18n functions directly, without starting the module, so the fixture
    // requests the host services itself.
    void SetUp() override { use_host_services(); }
    void TearDown() override { i18n::set_current_language(i18n::english); }
};

// Settings arrive as locale names in many spellings. Whatever cannot be matched ends as English,
// never as an error.
TEST_F(I18nTest, ResolveLanguageFromSetting) {
    struct Case {
        const char* setting;
        const char* code;
    };
    // Case, the separator and anything after a dot or an at sign make no difference. For Chinese a
    // script tag outranks the region: zh-HK-Hans gives zh-CN although Hong Kong alone would mean
    // traditional. Older or related codes lead to the row in use, such as iw to he and nn to nb.
    // Language names are not codes, so German falls back to English.
    const Case cases[] = {
        {"de_DE.UTF-8", "de"},
        {"fr-CA", "fr"},
        {"pt-PT", "pt-BR"},
        {"pt", "pt-BR"},
        {"PT-br", "pt-BR"},
        {"zh_Hant_TW", "zh-TW"},
        {"zh-HK-Hans", "zh-CN"},
        {"zh-Hans-TW", "zh-CN"},
        {"zh-MO", "zh-TW"},
        {"ZH-tw", "zh-TW"},
        {"zh-Hant", "zh-TW"},
        {"zh", "zh-CN"},
        {"zh-SG", "zh-CN"},
        {"no_NO", "nb"},
        {"nn-NO", "nb"},
        {"iw_IL", "he"},
        {"in", "id"},
        {"  sv_SE@euro ", "sv"},
        {"ja_JP.SJIS", "ja"},
        {"en_US", "en"},
        {"xx", "en"},
        {"", "en"},
        {".UTF-8", "en"},
        {"German", "en"},
        // Only the first 32 bytes count: "-Hant" falls past them.
        {"zh-aaaaaaaaaaaaaaaaaaaaaaaaaa-Hant", "zh-CN"},
        {"zh-aaaaaaaaaaaaaaaaaaaaaaa-Hant", "zh-TW"},
    };
    for (const Case& c : cases) {
        const i18n::Language& row = i18n::resolve_language(Str::from_cstr(c.setting));
        EXPECT_EQ(str(row.code), c.code) << "setting \"" << c.setting << "\"";
    }
}

// Unlike resolving a setting, finding a language needs the full code: pt gives null here, though
// as a setting it resolves to pt-BR. Only upper and lower case are ignored.
TEST_F(I18nTest, LanguageTableAndCurrentLanguage) {
    ASSERT_NE(i18n::find_language("PT-br"), nullptr);
    EXPECT_EQ(str(i18n::find_language("PT-br")->english_name), "Portuguese (Brazil)");
    EXPECT_EQ(i18n::find_language("pt"), nullptr);
    EXPECT_EQ(i18n::find_language(""), nullptr);

    // Adding up the flags guards against a short table: with fewer than 21 rows the checks inside
    // the loop could all pass, but the sum could not reach 21.
    int with_menus = 0;
    for (u32 n = 0; n < i18n::language_count; ++n) {
        // Row numbers and rows must convert both ways without loss, because the current language
        // is stored as a number.
        EXPECT_EQ(i18n::number_of(i18n::language(n)), n);
        with_menus += i18n::language(n).menus;
        // Rows with menus come first: 0 to 20.
        EXPECT_EQ(i18n::language(n).menus, n <= 20) << n;
    }
    EXPECT_EQ(with_menus, 21);
    // Fixes Hebrew at row 28, the number that the cases below store and clamp to.
    EXPECT_EQ(str(i18n::language(28).native_name), "עברית");

    // The current language and the menu language are separate answers: a row without menus stays
    // current while its menus appear in English.
    struct Case {
        u32 stored;
        const char* current;
        const char* menu;
    };
    // Row 21 is the first without menus, so Japanese stays current with English menus. The number
    // 200 lies beyond the table and is brought down to row 28 instead of reading past the end.
    const Case cases[] = {
        {12, "sv", "sv"}, {21, "ja", "en"}, {28, "he", "en"}, {200, "he", "en"}, {0, "en", "en"},
    };
    for (const Case& c : cases) {
        i18n::set_current_language(c.stored);
        EXPECT_EQ(str(i18n::current_language().code), c.current) << c.stored;
        EXPECT_EQ(str(i18n::menu_language().code), c.menu) << c.stored;
        EXPECT_LE(i18n::current_language_number(), 28u);
    }
}

// One file that holds every shape of line the reader has to tell apart.
constexpr Str fixture_file = "\xEF\xBB\xBF"
                             "top = \"before any section\"\n"
                             "# a comment = \"not an entry\"\n"
                             "   \n"
                             "[ menu ]\n"
                             "search = \"Search:\"   # text after the closing quote\n"
                             "search = \"second, never seen\"\n"
                             "escapes = \"q\\\" b\\\\ n\\n t\\t e\\u00e9 smile\\U0001F600\"\n"
                             "other_backslash = \"a\\qb\\\\\"\n"
                             "single = 'no \\n escapes \"here\"'\n"
                             "\"quoted\" = \"quoted key\"\n"
                             "equals = \"a = b\"\n"
                             "bad_first = Busy\n"
                             "bad_first = \"later line wins\"\n"
                             "no equals sign here\n"
                             "[error]\r\n"
                             "busy = Busy\r\n"
                             "empty = \"\"\n"
                             "empty_single = ''\n"
                             "nothing =\n"
                             "unterminated = \"abc\n"
                             "unterminated_escape = \"abc\\\"\n"
                             "unterminated_single = 'abc\n"
                             "bad_hex = \"x\\u12G4\"\n"
                             "short_hex = \"x\\u12\"\n"
                             "surrogate = \"x\\uD800\"\n"
                             "too_large = \"x\\U00110000\"\n"
                             "crlf = \"windows line\"\r\n";

// A full key is the section, a dot and the name; a line above the first section has no prefix,
// which is why top is found and menu.top is not.
TEST_F(I18nTest, ReaderLooksUpEntries) {
    struct Case {
        const char* key;
        bool found;
        const char* value;
    };
    const Case cases[] = {
        {"top", true, "before any section"},
        {"menu.search", true, "Search:"},
        {"menu.escapes", true, "q\" b\\ n\n t\t e\xC3\xA9 smile\xF0\x9F\x98\x80"},
        {"menu.other_backslash", true, "a\\qb\\"},
        {"menu.single", true, "no \\n escapes \"here\""},
        {"menu.quoted", true, "quoted key"},
        {"menu.equals", true, "a = b"},
        {"menu.bad_first", true, "later line wins"},
        {"error.crlf", true, "windows line"},
        // Full keys compare byte for byte.
        {"MENU.search", false, ""},
        {"search", false, ""},
        {"menu.top", false, ""},
        {"menu", false, ""},
        {"error.busy", false, ""},
        {"error.empty", false, ""},
        {"error.empty_single", false, ""},
        {"error.nothing", false, ""},
        {"error.unterminated", false, ""},
        {"error.unterminated_escape", false, ""},
        {"error.unterminated_single", false, ""},
        {"error.bad_hex", false, ""},
        {"error.short_hex", false, ""},
        {"error.surrogate", false, ""},
        {"error.too_large", false, ""},
        {"a comment", false, ""},
    };
    for (const Case& c : cases) {
        Result<String> value = i18n::lookup(fixture_file, Str::from_cstr(c.key));
        EXPECT_EQ(value.ok(), c.found) << c.key;
        // An entry with an unreadable value reports the same error as a missing key, so a caller
        // can fall back in one way for both.
        if (value)
            EXPECT_EQ(str(value.value()), c.value) << c.key;
        else
            EXPECT_EQ(value.error(), Error::not_found()) << c.key;
    }
}

// Reading the lines, unlike looking up a key, also tells what is wrong with a file, so duplicates
// and unreadable values must show up here.
TEST_F(I18nTest, ReaderReportsEveryLineKind) {
    Vec<i18n::FileLine> lines = i18n::read_lines(fixture_file);
    // Bad values are listed by full key. Lines without an equals sign have no key to show, so they
    // are listed by line number.
    std::vector<std::string> bad, stray;
    int entries = 0;
    for (const i18n::FileLine& line : lines) {
        if (line.kind == i18n::LineKind::Entry) ++entries;
        if (line.kind == i18n::LineKind::BadValue) bad.push_back(str(line.key));
        if (line.kind == i18n::LineKind::NoEquals) stray.push_back(std::to_string(line.number));
    }
    // Both search lines count, as does the second bad_first line: one entry before the sections,
    // eight under menu and crlf under error make 10.
    EXPECT_EQ(entries, 10);
    EXPECT_EQ(bad, (std::vector<std::string>{
                       "menu.bad_first", "error.busy", "error.empty", "error.empty_single",
                       "error.nothing", "error.unterminated", "error.unterminated_escape",
                       "error.unterminated_single", "error.bad_hex", "error.short_hex",
                       "error.surrogate", "error.too_large"}));
    // Numbering starts at 1 and includes comments, blank lines and section headings.
    EXPECT_EQ(stray, (std::vector<std::string>{"14"}));
}

// Both texts are passed in, so each step of the fallback can be forced without relying on the real
// translation files.
TEST_F(I18nTest, TranslateFallsBackToEnglishThenToTheKey) {
    constexpr Str english = "[menu]\nsearch = \"Search:\"\nno_matches = \"No matches\"\n"
                            "[error]\nbusy = \"The other mod is busy, try again\"\n";
    // Lacks no_matches altogether and has busy without quotes. The two lead to the same result,
    // the English text.
    constexpr Str swedish = "[menu]\nsearch = \"Sök:\"\n[error]\nbusy = Upptagen\n";
    EXPECT_EQ(str(i18n::translate_from(swedish, english, "menu.search")), "Sök:");
    EXPECT_EQ(str(i18n::translate_from(swedish, english, "menu.no_matches")), "No matches");
    EXPECT_EQ(str(i18n::translate_from(swedish, english, "error.busy")),
              "The other mod is busy, try again");
    // With no text in either file the key itself is returned, so there is still something to
    // display.
    EXPECT_EQ(str(i18n::translate_from(swedish, english, "menu.nothing.like.it")),
              "menu.nothing.like.it");
}

// Works on the real translation files, through the process-wide language.
TEST_F(I18nTest, TranslateUsesTheMenuLanguage) {
    // The row is looked up by code, so this test does not depend on where Swedish stands in the
    // table.
    i18n::set_current_language(i18n::number_of(*i18n::find_language("sv")));
    EXPECT_EQ(str(i18n::translate("menu.search")), "Sök:");
    EXPECT_EQ(str(i18n::translate("no.such.key")), "no.such.key");

    i18n::set_current_language(i18n::number_of(*i18n::find_language("de")));
    EXPECT_EQ(str(i18n::translate("prompt.cancel")), "Abbrechen");

    // Japanese has no menus: every text comes from the English file.
    i18n::set_current_language(i18n::number_of(*i18n::find_language("ja")));
    Str english = i18n::language_file(i18n::language(i18n::english));
    Vec<i18n::FileLine> lines = i18n::read_lines(english);
    // An empty or unreadable English file would let the loop below pass without checking anything,
    // so the test stops here in that case.
    ASSERT_GT(lines.size(), 20u);
    for (const i18n::FileLine& line : lines)
        EXPECT_EQ(str(i18n::translate(line.key)), str(line.value)) << str(line.key);
    // Confirms that the texts above came through the fallback and not from a Japanese file that
    // happens to hold English.
    EXPECT_TRUE(i18n::language_file(*i18n::find_language("ja")).empty());
}

// Starts the module fixture as well, because these tests read the debug output that choosing a
// language writes.
class I18nStartupTest : public ModuleTest {
  protected:
    void SetUp() override {
        ModuleTest::SetUp();
        use_host_services();
    }
    // The language is reset while the module fixture is still up, then the base class takes down
    // the rest.
    void TearDown() override {
        i18n::set_current_language(i18n::english);
        ModuleTest::TearDown();
    }
    // Builds a list and not a map, so the order of the settings and repeated keys survive; the
    // test of the last setting relies on both.
    static Vec<ConfigEntry> config(std::vector<std::pair<const char*, const char*>> entries) {
        Vec<ConfigEntry> out;
        for (auto& [key, value] : entries)
            out.push(ConfigEntry{String(Str::from_cstr(key)), String(Str::from_cstr(value))});
        return out;
    }
    // Cuts off whatever precedes the message, up to and including the bracket and space. The line
    // ending stays, so the expected texts end in \r\n.
    std::vector<std::string> language_lines() const {
        std::vector<std::string> found;
        for (const std::string& line : debug_lines()) {
            std::size_t at = line.find("] language: ");
            if (at != std::string::npos) found.push_back(line.substr(at + 2));
        }
        return found;
    }
};

// Setting names match in any case, so MIREL.Language overrides the earlier German value. Only the
// final choice is logged: one line, not one for each setting.
TEST_F(I18nStartupTest, LastSettingCountsAndIsLogged) {
    i18n::choose_language_at_startup(config(
        {{"mirel.language", "de_DE.UTF-8"}, {"mirel.log_file", "true"}, {"MIREL.Language", "ja"}}));
    EXPECT_EQ(str(i18n::current_language().code), "ja");
    EXPECT_EQ(language_lines(),
              (std::vector<std::string>{"language: Japanese (ja), menus in English\r\n"}));
    EXPECT_EQ(str(i18n::translate("menu.search")), "Search:");
}

// The counterpart with a translated menu: the log names German twice, and the text comes from the
// German file.
TEST_F(I18nStartupTest, LanguageWithMenus) {
    i18n::choose_language_at_startup(config({{"mirel.language", "de_DE.UTF-8"}}));
    EXPECT_EQ(language_lines(),
              (std::vector<std::string>{"language: German (de), menus in German\r\n"}));
    EXPECT_EQ(str(i18n::translate("menu.search")), "Suche:");
}

TEST_F(I18nStartupTest, EnglishOrNoSettingLogsNothing) {
    // Row 4 is not English, so finding English afterwards proves that the call set it and did not
    // merely leave the default alone.
    i18n::set_current_language(4);
    // A `language` key of another section is not the setting.
    i18n::choose_language_at_startup(config({{"mod.language", "de"}}));
    EXPECT_EQ(i18n::current_language_number(), i18n::english);
    // Moved away from English again, so the second call has to prove itself too.
    i18n::set_current_language(4);
    i18n::choose_language_at_startup(config({{"mirel.language", "en-GB"}}));
    EXPECT_EQ(i18n::current_language_number(), i18n::english);
    // Checked once after both calls, so neither the missing setting nor en-GB, which resolves to
    // plain English, may have logged a line.
    EXPECT_TRUE(language_lines().empty());
}

} // namespace
} // namespace mirel::testing
