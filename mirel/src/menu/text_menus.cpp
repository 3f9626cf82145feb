/*
 * Draws menus as text in one help box that they share. `take_over` marks a menu as drawn this way,
 * and `update` writes its view to the box, looking up the two labels again only when the menu
 * language changes.
 */
#include "menu/text_menus.h"

#include "i18n/languages.h"
#include "i18n/translate.h"
#include "log/log.h"

namespace mirel::menu {

void TextMenus::take_over(usize menu) {
    while (drawn_.size() <= menu) drawn_.push(false);
    drawn_[menu] = true;
    log::write("menu: drawn as text in the game's help box instead");
}

void TextMenus::update(usize menu, const MenuView* view, ViewTextStyle style, u64 now) {
    if (!view) {
        // Only the menu whose text is in the box may empty it; another closed menu would wipe the
        // open one's text.
        if (box_.showing() && shown_menu_ == menu) box_.clear();
        return;
    }
    u32 language = i18n::number_of(i18n::menu_language());
    if (language != texts_language_) {
        search_label_ = i18n::translate("menu.search");
        no_matches_ = i18n::translate("menu.no_matches");
        texts_language_ = language;
    }
    style.search_label = search_label_.view();
    style.no_matches = no_matches_.view();
    write_view_text(text_, *view, style);
    shown_menu_ = menu;
    box_.show(text_.view(), now);
}

void TextMenus::clear() {
    box_.clear();
    drawn_.clear();
}

} // namespace mirel::menu
