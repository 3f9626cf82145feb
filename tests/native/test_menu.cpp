/*
 * Turns a test's script into a menu source and turns menu events into short text lines. The source
 * holds only a reference to the script, so every call reads the hooks as they are at that moment
 * and writes its traces straight back where the test can inspect them. Each event is written down
 * first and then offered to the script's hooks, so even a rejected event leaves its line.
 */
#include "test_menu.h"

namespace mirel::testing {
namespace {

const char* kind_name(MenuEvent::Kind kind) {
    switch (kind) {
    case MenuEvent::Kind::SearchChanged:
        return "SearchChanged";
    case MenuEvent::Kind::Activated:
        return "Activated";
    case MenuEvent::Kind::Toggled:
        return "Toggled";
    case MenuEvent::Kind::Highlighted:
        return "Highlighted";
    case MenuEvent::Kind::Adjusted:
        return "Adjusted";
    case MenuEvent::Kind::Popped:
        return "Popped";
    case MenuEvent::Kind::Closed:
        return "Closed";
    case MenuEvent::Kind::BackFromPrompt:
        return "BackFromPrompt";
    }
    return "?";
}

class ScriptedMenu : public MenuSource {
  public:
    explicit ScriptedMenu(MenuScript& script) : script_(script) {}
    // Writes through the reference, so the script must still be alive when the source is
    // destroyed.
    ~ScriptedMenu() override { script_.destroyed = true; }

    Result<Page> build_root_page(ModContext&) override {
        script_.calls.push_back("build_root_page");
        if (script_.root) return script_.root();
        return Page::make("Root", button_rows({"a", "b"}));
    }
    Status handle_event(ModContext& context, PageStack& pages, const MenuEvent& event) override {
        script_.calls.push_back(describe(event));
        if (script_.on_event) {
            Status status = script_.on_event(pages, event);
            // A failure ends the handling here, and the context hook does not run for that event.
            if (!status) return status;
        }
        if (script_.on_event_with_context) return script_.on_event_with_context(context, event);
        return {};
    }
    void on_closed(ModContext&) override { script_.calls.push_back("on_closed"); }
    void while_open(ModContext&) override { ++script_.while_open; }

  private:
    MenuScript& script_;
};

} // namespace

std::string describe(const MenuEvent& event) {
    std::string out = kind_name(event.kind);
    // Leaves before the page id is added, so the line is just "Closed".
    if (event.kind == MenuEvent::Kind::Closed) return out;
    out += " " + std::to_string(event.page_id);
    switch (event.kind) {
    case MenuEvent::Kind::SearchChanged:
        out += " " + std::string(event.text.data(), event.text.size());
        break;
    case MenuEvent::Kind::Activated:
    case MenuEvent::Kind::Highlighted:
        out += " " + std::to_string(event.row);
        break;
    case MenuEvent::Kind::Toggled:
        out += " " + std::to_string(event.row) + (event.state ? " on" : " off");
        break;
    case MenuEvent::Kind::Adjusted:
        // No row is written: page 7 stepped left gives "Adjusted 7 left".
        out += event.right ? " right" : " left";
        break;
    // Popped and BackFromPrompt end with the page id, as in "Popped 7".
    default:
        break;
    }
    return out;
}

Vec<Row> button_rows(std::initializer_list<const char*> labels) {
    Vec<Row> rows;
    for (const char* label : labels) rows.push(Row::make(Str::from_cstr(label), RowKind::Button));
    return rows;
}

// Labels count from zero: 3 gives "row 0" to "row 2", while zero or a negative count gives no
// rows.
Vec<Row> numbered_rows(int count) {
    Vec<Row> rows;
    for (int i = 0; i < count; ++i) {
        std::string label = "row " + std::to_string(i);
        rows.push(Row::make(Str(label.data(), label.size()), RowKind::Button));
    }
    return rows;
}

Box<MenuSource> scripted_menu(MenuScript& script) {
    return make_box<ScriptedMenu>(script);
}

} // namespace mirel::testing
