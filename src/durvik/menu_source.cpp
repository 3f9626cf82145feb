#include "durvik/menu_source.h"

#include "durvik/choices.h"
#include "durvik/menu_events.h"
#include "durvik/menu_root.h"

namespace durvik {
namespace {

using mirel::ModContext;
using mirel::Page;
using mirel::PageStack;
using mirel::Result;
using mirel::Status;

class FitnessMenu final : public mirel::MenuSource {
  public:
    // The menu may open before the first player: it shows, and changes, the stored choices.
    Result<Page> build_root_page(ModContext& ctx) override {
        ModState& state = ctx.state<ModState>();
        read_choices_once(state, ctx);
        return root_page(state, ctx);
    }

    // Every event reports success: what goes wrong in the game shows on the page and in the
    // log lines of the writes.
    Status handle_event(ModContext& ctx, PageStack& pages, const mirel::MenuEvent& event) override {
        ModState& state = ctx.state<ModState>();
        read_choices_once(state, ctx);
        handle_menu_event(state, ctx, pages, event);
        return {};
    }
};

} // namespace

mirel::Box<mirel::MenuSource> make_fitness_menu() {
    return mirel::make_box<FitnessMenu>();
}

} // namespace durvik
