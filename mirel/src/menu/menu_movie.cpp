#include "menu/menu_movie.h"

#include "i18n/languages.h"
#include "i18n/translate.h"
#include "log/log.h"
#include "resources/embedded.h"
#include "sys/link.h"

namespace mirel::menu {
namespace {

constexpr u32 movie_id_base = 0x4D49524C; // "MIRL"
constexpr u16 last_numbered_menu = 7;
constexpr u32 menu_number_shift = 13;
constexpr Str menu_movie_path = "movies/menu.gfx";
constexpr Str set_function = "root.mirel_set";
constexpr Str hide_function = "root.mirel_hide";
constexpr u32 set_argument_count = 8;

char kind_letter(RowKind kind) {
    switch (kind) {
    case RowKind::SwitchOff:
        return '0';
    case RowKind::SwitchOn:
        return '1';
    case RowKind::Submenu:
        return 's';
    case RowKind::Button:
        break;
    }
    return 'a';
}

// A tab or line break inside a field would split the movie's rows and fields.
// The runs between them are appended whole: a byte at a time costs a call each at -Os.
void append_field(String& out, Str text) {
    usize start = 0;
    for (usize i = 0; i < text.size(); ++i) {
        if (text[i] == '\t' || text[i] == '\n' || text[i] == '\r') {
            out.append(text.substr(start, i - start));
            out.push(' ');
            start = i + 1;
        }
    }
    out.append(text.drop(start));
}

void assign(String& to, Str from) {
    to.clear();
    to.append(from);
}

void copy_view(MenuView& to, const MenuView& from) {
    assign(to.title, from.title);
    to.rows.truncate(from.rows.size() < to.rows.size() ? from.rows.size() : to.rows.size());
    for (usize i = 0; i < from.rows.size(); ++i) {
        if (i == to.rows.size()) to.rows.push(ViewRow{});
        assign(to.rows[i].label, from.rows[i].label);
        assign(to.rows[i].value, from.rows[i].value);
        to.rows[i].kind = from.rows[i].kind;
    }
    to.selected = from.selected;
    assign(to.help, from.help);
    to.has_search = from.has_search;
    to.text_field = from.text_field;
    assign(to.search, from.search);
    to.position = from.position;
    to.row_count = from.row_count;
}

} // namespace

MovieNaming menu_movie_naming(link::ModPosition position, u16 menu_number) {
    MovieNaming naming;
    if (position.alone())
        naming.name = String("mirel_menu");
    else
        format_into(naming.name, "mirel_menu_{}", position.index);
    if (menu_number != 0) format_into(naming.name, "_m{}", menu_number);
    u16 numbered = menu_number < last_numbered_menu ? menu_number : last_numbered_menu;
    naming.id = movie_id_base + ((position.index + (u32(numbered) << menu_number_shift)) & 0xFFFF);
    return naming;
}

void append_rows_text(String& out, const MenuView& view) {
    for (usize i = 0; i < view.rows.size(); ++i) {
        if (i) out.push('\n');
        out.push(kind_letter(view.rows[i].kind));
        out.push('\t');
        append_field(out, view.rows[i].label);
        out.push('\t');
        append_field(out, view.rows[i].value);
    }
}

MovieVerdict MenuMovie::give_up(Str failure, MovieVerdict verdict) {
    log::write("menu: can't be shown: {}", failure);
    unable_ = true;
    return verdict;
}

MovieVerdict MenuMovie::update(const MenuView* view, u64) {
    if (!view && !has_last_) return MovieVerdict::fine;
    if (view && has_last_ && same_view(*view, last_)) return MovieVerdict::fine;
    if (unable_) return MovieVerdict::fine;

    if (view && !has_movie_) {
        link::ModPosition position = link::mod_position();
        MovieNaming naming = menu_movie_naming(position, menu_number_);
        engine::MovieLoad load;
        load.name = naming.name;
        load.id = naming.id;
        load.next_id_on_clash = true;
        // Each module's menus at its own depth, below every module's images (256 + n).
        load.depth = i32(position.index);
        load.bytes = resources::find(menu_movie_path);
        Result<engine::GameMovie> loaded = engine::load_movie(load);
        if (!loaded) return give_up(loaded.error().what(), MovieVerdict::not_loaded);
        movie_ = loaded.take();
        has_movie_ = true;
        shelf_.add(movie_.movie);
        log::write("menu: movie loaded");
    }
    if (!has_movie_) return MovieVerdict::fine;

    engine::CallOutcome outcome;
    if (!view) {
        outcome = engine::call_root(movie_, hide_function, nullptr, 0);
    } else {
        if (!ready_) {
            Result<engine::Readiness> readiness = engine::poll_readiness(movie_);
            if (!readiness) return give_up(readiness.error().what());
            if (readiness.value() == engine::Readiness::loading) return MovieVerdict::fine;
            ready_ = true;
            log::write("menu: on screen");
        }
        outcome = send(*view);
    }

    switch (outcome) {
    case engine::CallOutcome::not_reachable:
        return MovieVerdict::fine;
    case engine::CallOutcome::refused:
        log::write("menu: the movie didn't take the update");
        break;
    case engine::CallOutcome::taken:
        if (view) report_taken(*view);
        break;
    }
    remember(view);
    return MovieVerdict::fine;
}

engine::CallOutcome MenuMovie::send(const MenuView& view) {
    rows_text_.clear();
    append_rows_text(rows_text_, view);
    position_text_.clear();
    format_into(position_text_, "{}/{}", view.position, view.row_count);
    u32 language = i18n::number_of(i18n::menu_language());
    if (language != texts_language_) {
        search_label_ = i18n::translate("menu.search");
        no_matches_ = i18n::translate("menu.no_matches");
        texts_language_ = language;
    }
    using engine::MovieArg;
    const MovieArg args[set_argument_count] = {
        MovieArg::string(view.title),
        view.has_search ? MovieArg::string(view.search) : MovieArg::undefined(),
        MovieArg::string(position_text_),
        MovieArg::string(rows_text_),
        MovieArg::number_of(view.rows.empty() ? -1 : view.selected),
        MovieArg::string(view.help),
        // A prompt's field has no label: the movie draws it as a text box.
        MovieArg::string(view.text_field ? Str() : search_label_.view()),
        MovieArg::string(no_matches_),
    };
    return engine::call_root(movie_, set_function, args, set_argument_count);
}

void MenuMovie::report_taken(const MenuView& view) {
    if (!has_last_) log::write("menu: shown");
    if (has_last_ && last_.title.view() == view.title.view()) return;
    String labels;
    for (usize i = 0; i < view.rows.size(); ++i) {
        if (i) labels.append(" | ");
        labels.append(view.rows[i].label);
    }
    log::write("menu: page \"{}\" [{}]: {}", view.title, i18n::menu_language().code, labels);
}

void MenuMovie::remember(const MenuView* view) {
    has_last_ = view != nullptr;
    if (view) copy_view(last_, *view);
}

} // namespace mirel::menu
