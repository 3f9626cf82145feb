// One menu's movie in the game: loaded the first time the menu has something to show, told
// every changed view through "root.mirel_set", hidden through "root.mirel_hide" when the
// menu closes. Identical views are not sent again.
#pragma once

#include "engine/movie_store.h"
#include "menu/view.h"
#include "sys/link.h"

namespace mirel::menu {

// The name and id the menu's movie asks the game for first.
struct MovieNaming {
    String name;
    u32 id = 0;
};
MovieNaming menu_movie_naming(link::ModPosition position, u16 menu_number);

// What an update tells the menu model.
enum class MovieVerdict : u8 {
    fine,
    // The movie could not be made ready: the model marks the menu unable to be shown
    // (`mark_unable_to_show`) and closes it. Said once; later updates do nothing.
    unable_to_show,
    // The movie could not be loaded: as above, unless the menu can be drawn some other way.
    not_loaded,
};

// The 4th argument of "root.mirel_set": one line per row, kind letter, label and value
// separated by tabs; tabs and line breaks inside labels and values become spaces.
void append_rows_text(String& out, const MenuView& view);

class MenuMovie {
  public:
    // Loaded movies go on `shelf`, which unload empties.
    MenuMovie(engine::MovieShelf& shelf, u16 menu_number)
        : shelf_(shelf), menu_number_(menu_number) {}
    MenuMovie(const MenuMovie&) = delete;
    MenuMovie& operator=(const MenuMovie&) = delete;

    // Once per tick, after the menu's inputs: `view` is the open menu's view, null while it
    // is closed.
    [[nodiscard]] MovieVerdict update(const MenuView* view, u64 now);

    bool loaded() const { return has_movie_; }
    // The movie shows a view that a closed menu still has to hide.
    bool showing() const { return has_last_; }
    bool unable_to_show() const { return unable_; }

  private:
    MovieVerdict give_up(Str failure, MovieVerdict verdict = MovieVerdict::unable_to_show);
    engine::CallOutcome send(const MenuView& view);
    void report_taken(const MenuView& view);
    void remember(const MenuView* view);

    engine::MovieShelf& shelf_;
    u16 menu_number_;
    bool has_movie_ = false;
    bool ready_ = false;
    bool unable_ = false;
    engine::GameMovie movie_;
    // The view last handed over (taken or refused); none while closed or never shown.
    bool has_last_ = false;
    MenuView last_;
    // Kept between sends, so that a changed view reuses its room.
    String rows_text_;
    String position_text_;
    // The framework's two texts the movie shows, in the menu language they were looked up in.
    u32 texts_language_ = ~u32{0};
    String search_label_;
    String no_matches_;
};

} // namespace mirel::menu
