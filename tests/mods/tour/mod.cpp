// The README's example mod, on the public headers alone: a menu of two pages with a search, a
// text prompt (from a hotkey and over the menu), a timer, the store, an image and a probe
// (tests/scenarios/tour.txt plays it).
#include "mirel/mod.h"

#include <string>
#include <vector>

namespace {

constexpr mirel::Str fruits[] = {"Apple", "Apricot", "Banana", "Cherry"};
constexpr mirel::u32 list_page = 0, fruit_page = 1;

// The mod's own state: made in the set-up, reached by every handler through its context.
// The standard library's containers and strings work in a mod.
struct Tour {
    std::string name;
    std::vector<std::string> earlier_names;
    mirel::u64 seconds = 0;
};

mirel::Str view(const std::string& text) {
    return mirel::Str(text.data(), text.size());
}

// The fruits whose name starts with the search, in any case; each row's id is its fruit.
mirel::Vec<mirel::Row> fruit_rows(mirel::Str search) {
    mirel::Vec<mirel::Row> rows;
    for (mirel::u64 i = 0; i < 4; ++i)
        if (mirel::equals_ignore_ascii_case(fruits[i].first(search.size()), search))
            rows.push(mirel::Row::make(fruits[i], mirel::RowKind::Submenu).set_id(i));
    return rows;
}

// Every rename ends here, from the hotkey or from the menu.
mirel::Status named(mirel::ModContext& c, mirel::Optional<mirel::Str> name) {
    if (!name) return {};
    Tour& tour = c.state<Tour>();
    if (!tour.name.empty()) tour.earlier_names.push_back(tour.name);
    tour.name.assign(name.value().data(), name.value().size());
    c.log("tour: named `{}` ({} before)", name.value(), tour.earlier_names.size());
    return c.store().set_text("tour.name", name.value());
}

class FruitMenu : public mirel::MenuSource {
  public:
    mirel::Result<mirel::Page> build_root_page(mirel::ModContext&) override {
        mirel::Page page = mirel::Page::make("Fruit", fruit_rows(""));
        page.has_search = true;
        return page;
    }
    mirel::Status handle_event(mirel::ModContext& ctx, mirel::PageStack& pages,
                               const mirel::MenuEvent& event) override {
        using Kind = mirel::MenuEvent::Kind;
        if (event.kind == Kind::SearchChanged) pages.top().replace_rows(fruit_rows(event.text));
        if (event.kind == Kind::Activated && event.page_id == list_page) {
            mirel::Vec<mirel::Row> rows;
            rows.push(mirel::Row::make("Eat", mirel::RowKind::Button).set_id(event.row_id));
            rows.push(mirel::Row::make("Rename", mirel::RowKind::Button)
                          .set_value(view(ctx.state<Tour>().name)));
            mirel::Page page = mirel::Page::make(fruits[event.row_id], std::move(rows));
            page.id = fruit_page;
            pages.push(std::move(page));
        }
        // Asked from the menu's own handler, the prompt shows over this page; the page hears
        // `BackFromPrompt` once the answer is in.
        if (event.kind == Kind::Activated && event.page_id == fruit_page && event.row == 1)
            return ctx.ask_text("Name", "Tour", named);
        if (event.kind == Kind::BackFromPrompt && event.page_id == fruit_page)
            pages.top().rows[1].set_value(view(ctx.state<Tour>().name));
        if (event.kind == Kind::Activated && event.page_id == fruit_page && event.row == 0) {
            mirel::u64 eaten = ctx.store().get_uint("tour.eaten").value_or(0) + 1;
            MIREL_TRY(ctx.store().set_uint("tour.eaten", eaten));
            ctx.log("tour: {} eaten, {} so far", fruits[event.row_id], eaten);
        }
        return {};
    }
};

void set_up(mirel::ModDefinition& mod) {
    mod.make_state<Tour>();
    (void)mod.add_menu(mirel::make_box<FruitMenu>()); // its action is `menu`, on F10
    mod.on_start([](mirel::ModContext& ctx) -> mirel::Status {
        mirel::u64 runs = ctx.store().get_uint("tour.runs").value_or(0) + 1;
        MIREL_TRY(ctx.store().set_uint("tour.runs", runs));
        ctx.log("tour: run {}", runs);
        MIREL_TRY(ctx.images().show("tour_badge", 32, 32, 128, 64));
        ctx.timers().every(1000, [](mirel::ModContext& c) -> mirel::Status {
            c.log("tour: {} s", ++c.state<Tour>().seconds);
            return {};
        });
        return {};
    });
    mod.add_action("rename", {mirel::keys::F7}, [](mirel::ModContext& ctx) -> mirel::Status {
        return ctx.ask_text("Name", "Tour", named);
    });
    mod.add_action(
        "look", {mirel::keys::ctrl(mirel::keys::L)}, [](mirel::ModContext& ctx) -> mirel::Status {
            mirel::ProbeHit hit = MIREL_TRY(ctx.world().probe({0, 0, 10}, {0, 0, -10}));
            ctx.log("tour: the ground is {} m below", hit.hit ? 10 - hit.position.z : -1);
            return {};
        });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-tour", "1.0", &set_up};
