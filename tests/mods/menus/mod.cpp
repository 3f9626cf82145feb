// A mod with one menu, for the end-to-end tests of menus: every event and the close reach the
// mod's log lines.
#include "mirel/mod.h"

namespace {

constexpr mirel::u32 root_id = 3;

class Menu : public mirel::MenuSource {
  public:
    mirel::Result<mirel::Page> build_root_page(mirel::ModContext&) override {
        mirel::Vec<mirel::Row> rows;
        rows.push(mirel::Row::make("Go", mirel::RowKind::button));
        rows.push(mirel::Row::make("Lock", mirel::RowKind::switch_off));
        mirel::Page page = mirel::Page::make("Menus", std::move(rows));
        page.id = root_id;
        return page;
    }
    mirel::Status handle_event(mirel::ModContext& ctx, mirel::PageStack&,
                               const mirel::MenuEvent& event) override {
        using Kind = mirel::MenuEvent::Kind;
        if (event.kind == Kind::Activated)
            ctx.log("menus: activated {} on {}", event.row, event.page_id);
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
