#include "scenario/menu_view.h"

#include <cmath>
#include <cstdlib>

namespace sim::scenario {
namespace {

using Kind = MenuArgument::Kind;

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return out;
        start = end + 1;
    }
}

// Columns taken by UTF-8 text: one per character.
std::size_t columns(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s) n += (c & 0xC0) != 0x80;
    return n;
}

// The longest start of `s` that fits in `width` columns, cut at a character boundary.
std::string fit(const std::string& s, std::size_t width) {
    std::size_t used = 0, i = 0;
    for (; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) {
            if (used == width) break;
            ++used;
        }
    }
    return s.substr(0, i);
}

std::string padded(const std::string& s, std::size_t width) {
    std::string out = fit(s, width);
    out.append(width - columns(out), ' ');
    return out;
}

// Words of `text` in lines of at most `width` columns.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> out;
    std::string line;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t space = text.find(' ', at);
        std::string word = text.substr(at, space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        if (word.empty()) continue;
        if (!line.empty() && columns(line) + 1 + columns(word) > width) {
            out.push_back(line);
            line.clear();
        }
        while (columns(word) > width) {
            out.push_back(fit(word, width));
            word = word.substr(fit(word, width).size());
        }
        line += (line.empty() ? "" : " ") + word;
    }
    if (!line.empty()) out.push_back(line);
    return out;
}

} // namespace

MenuParse menu_from_set_call(const std::vector<MenuArgument>& args) {
    if (args.size() != 8)
        return {std::nullopt,
                "root.mirel_set with " + std::to_string(args.size()) + " arguments, not 8"};
    constexpr int strings[] = {0, 2, 3, 5, 6, 7};
    for (int i : strings)
        if (args[i].kind != Kind::string)
            return {std::nullopt,
                    "root.mirel_set argument " + std::to_string(i + 1) + " is not a string"};
    if (args[1].kind != Kind::string && args[1].kind != Kind::undefined)
        return {std::nullopt, "root.mirel_set search text is neither a string nor undefined"};
    if (args[4].kind != Kind::number)
        return {std::nullopt, "root.mirel_set selected row is not a number"};

    MenuView view;
    view.title = args[0].text;
    if (args[1].kind == Kind::string) view.search = args[1].text;
    view.position = args[2].text;
    for (const std::string& line : lines_of(args[3].text)) {
        std::size_t tab1 = line.find('\t');
        std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab1 != 1 || tab2 == std::string::npos || line.find('\t', tab2 + 1) != line.npos)
            return {std::nullopt,
                    "root.mirel_set row \"" + line + "\" is not kind TAB label TAB value"};
        char kind = line[0];
        if (kind != '0' && kind != '1' && kind != 'a' && kind != 's')
            return {std::nullopt, "root.mirel_set row kind '" + std::string(1, kind) + "'"};
        view.rows.push_back({kind, line.substr(2, tab2 - 2), line.substr(tab2 + 1)});
    }
    double selected = args[4].number;
    if (selected != -1 && !(selected >= 0 && selected < double(view.rows.size()) &&
                            selected == double(int(selected))))
        return {std::nullopt, "root.mirel_set selected row " + std::to_string(selected) + " of " +
                                  std::to_string(view.rows.size())};
    view.selected = int(selected);
    view.help = args[5].text;
    view.search_label = args[6].text;
    view.no_matches = args[7].text;
    return {view, ""};
}

std::string draw_menu(const MenuView& view, std::size_t width) {
    if (width < 24) width = 24;
    std::size_t inner = width - 4;
    std::string rule(width, '-');
    rule.front() = rule.back() = '+';
    rule.push_back('\n');
    std::string out = rule;
    auto line = [&](const std::string& text) { out += "| " + padded(text, inner) + " |\n"; };

    std::string position = view.position;
    std::size_t title_room = inner > columns(position) + 1 ? inner - columns(position) - 1 : 0;
    line(padded(view.title, title_room) + " " + position);
    // A field without a label is a text prompt's: drawn as a box.
    if (view.search)
        line(view.search_label.empty() ? "[" + *view.search + "_]"
                                       : view.search_label + ": " + *view.search + "_");
    out += rule;
    if (view.rows.empty()) line(view.no_matches);
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        const MenuViewRow& row = view.rows[i];
        std::string mark = int(i) == view.selected ? "> " : "  ";
        std::string box = row.kind == '0' ? "[ ] " : row.kind == '1' ? "[x] " : "";
        std::string label = mark + box + row.label + (row.kind == 's' ? " >" : "");
        std::size_t value_room = columns(row.value);
        if (value_room + 2 > inner) value_room = inner / 2;
        std::size_t label_room = inner - value_room - (value_room ? 1 : 0);
        line(padded(label, label_room) + (value_room ? " " : "") +
             std::string(value_room - columns(fit(row.value, value_room)), ' ') +
             fit(row.value, value_room));
    }
    out += rule;
    for (const std::string& text : wrapped(view.help, inner)) line(text);
    out += rule;
    return out;
}

std::string draw_help_box(const std::string& text, std::size_t width) {
    if (width < 24) width = 24;
    std::size_t inner = width - 4;
    std::string rule(width, '=');
    rule.front() = rule.back() = '+';
    rule.push_back('\n');
    std::string out = rule;
    // Runs of spaces stay as they are: the text's own layout is what is being shown.
    std::string rest = text;
    do {
        std::string line = fit(rest, inner);
        if (line.size() < rest.size()) {
            std::size_t space = line.rfind(' ');
            if (space != std::string::npos && space > 0) line.resize(space);
        }
        rest.erase(0, line.size());
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        out += "| " + padded(line, inner) + " |\n";
    } while (!rest.empty());
    return out + rule;
}

std::vector<ImageOnScreen> images_from_text(const std::string& text, const std::string& scene) {
    std::vector<ImageOnScreen> out;
    for (const std::string& line : lines_of(text)) {
        std::vector<std::string> fields;
        std::size_t start = 0;
        while (true) {
            std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 5) continue;
        double n[4];
        bool readable = true;
        for (int i = 0; i < 4; ++i) {
            const std::string& f = fields[std::size_t(i) + 1];
            char* end = nullptr;
            n[i] = std::strtod(f.c_str(), &end);
            readable = readable && !f.empty() && *end == 0 && std::isfinite(n[i]);
        }
        // The movie draws nothing for these either.
        if (!readable || n[2] <= 0 || n[3] <= 0) continue;
        out.push_back({fields[0], n[0], n[1], n[2], n[3], scene});
    }
    return out;
}

} // namespace sim::scenario
