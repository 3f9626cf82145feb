// A mod with one menu, for the end-to-end tests of menus: every event and the close reach the
// mod's log lines, and a Rename row asks for a text from the menu's handler.
#include "mirel/mod.h"

namespace {

constexpr mirel::u32 root_id = 3;
constexpr mirel::u32 rename_row = 2;

class Menu : public mirel::MenuSource {
  public:
    mirel::Result<mirel::Page> build_root_page(mirel::ModContext&) override {
        mirel::Vec<mirel::Row> rows;
        rows.push(mirel::Row::make("Go", mirel::RowKind::Button));
        rows.push(mirel::Row::make("Lock", mirel::RowKind::SwitchOff));
        rows.push(mirel::Row::make("Rename", mirel::RowKind::Button));
        mirel::Page page = mirel::Page::make("Menus", std::move(rows));
        page.id = root_id;
        return page;
    }
    mirel::Status handle_event(mirel::ModContext& ctx, mirel::PageStack&,
                               const mirel::MenuEvent& event) override {
        using Kind = mirel::MenuEvent::Kind;
        if (event.kind == Kind::Activated)
            ctx.log("menus: activated {} on {}", event.row, event.page_id);
        // Rename asks for the name from the menu's own handler: the prompt shows over the
        // menu, which comes back after it.
        if (event.kind == Kind::Activated && event.row == rename_row)
            MIREL_TRY(ctx.ask_text("Name", "Menus",
                                   [](mirel::ModContext& c, mirel::Optional<mirel::Str> name) {
                                       if (name)
                                           c.log("menus: named `{}`", name.value());
                                       else
                                           c.log("menus: not renamed");
                                       return mirel::Status();
                                   }));
        if (event.kind == Kind::Toggled)
            ctx.log("menus: toggled {} to {}", event.row, event.state ? "on" : "off");
        if (event.kind == Kind::Closed) ctx.log("menus: closed");
        return {};
    }
    void on_closed(mirel::ModContext& ctx) override { ctx.log("menus: on_closed"); }
};

void set_up(mirel::ModDefinition& mod) {
    (void)mod.add_menu(mirel::make_box<Menu>());
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-menus", "1.0", &set_up};
