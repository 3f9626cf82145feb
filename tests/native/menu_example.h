// The menu example of the README, word for word from its `#include` on: menu_example_test.cpp
// runs it and checks that the README still shows exactly this code.
#pragma once

#include "mirel/mod.h"

namespace {

// Shows a paint menu with a switch and a colour picker, and an action that asks for a name. The
// menu's fields hold the choices, and the rows are built from them each time, so a changed choice
// appears once the rows of a page are replaced. Events carry a page id and a row number, which
// together tell what was pressed.
constexpr mirel::u32 root_page = 0, colours_page = 1;
// The position here is also the picker's row number and the value of colour_, so the order ties
// all three together.
constexpr mirel::Str colours[] = {"Red", "Green", "Blue"};

class PaintMenu : public mirel::MenuSource {
  public:
    // Builds from the current fields, so a menu opened again shows the earlier choices.
    mirel::Result<mirel::Page> build_root_page(mirel::ModContext&) override {
        return mirel::Page::make("Paint", root_rows());
    }
    mirel::Status handle_event(mirel::ModContext& ctx, mirel::PageStack& pages,
                               const mirel::MenuEvent& event) override {
        using Kind = mirel::MenuEvent::Kind;
        if (event.kind == Kind::Toggled && event.page_id == root_page) glossy_ = event.state;
        // Row 1 is "Colour", the second row pushed in root_rows; a new row above it would shift
        // this number.
        if (event.kind == Kind::Activated && event.page_id == root_page && event.row == 1) {
            mirel::Page page = mirel::Page::make("Colour", colour_rows());
            page.id = colours_page;
            // Puts the highlight on the current colour instead of the first row.
            page.selected = colour_;
            pages.push(std::move(page));
        }
        if (event.kind == Kind::Activated && event.page_id == colours_page) {
            // Set before the rows are rebuilt, as both builders read it. Row 1 makes it 1: the
            // notice says "Green", and that row is marked "selected".
            colour_ = event.row;
            (void)ctx.notify(colours[colour_]);
            // The picker shows the new choice, and so does the root page under it.
            pages.top().replace_rows(colour_rows());
            pages.at(0).replace_rows(root_rows());
        }
        return {};
    }

  private:
    mirel::Vec<mirel::Row> root_rows() const {
        mirel::Vec<mirel::Row> rows;
        rows.push(mirel::Row::make("Glossy",
                                   glossy_ ? mirel::RowKind::SwitchOn : mirel::RowKind::SwitchOff));
        rows.push(mirel::Row::make("Colour", mirel::RowKind::Submenu)
                      .set_value(colours[colour_])
                      .set_help("Enter picks another colour"));
        return rows;
    }
    mirel::Vec<mirel::Row> colour_rows() const {
        mirel::Vec<mirel::Row> rows;
        // The bound has to match the number of entries in colours.
        for (mirel::u32 i = 0; i < 3; ++i) {
            rows.push(mirel::Row::make(colours[i], mirel::RowKind::Button));
            if (i == colour_) rows.back().set_value("selected");
        }
        return rows;
    }

    bool glossy_ = false;
    mirel::u32 colour_ = 0;
};

void set_up(mirel::ModDefinition& mod) {
    (void)mod.add_menu(mirel::make_box<PaintMenu>()); // its action is `menu`, on F10
    mod.add_action("rename", [](mirel::ModContext& ctx) -> mirel::Status {
        // "Paint" is the text the prompt starts with, so typing 2 and confirming gives "Paint2".
        // The inner function runs when the prompt is answered, with its own context.
        return ctx.ask_text("Name", "Paint",
                            [](mirel::ModContext& c, mirel::Optional<mirel::Str> name) {
                                // An empty Optional carries no name to read, so nothing is logged.
                                if (name) c.log("paint: named `{}`", name.value());
                                return mirel::Status();
                            });
    });
}

} // namespace
