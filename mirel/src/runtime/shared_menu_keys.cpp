#include "runtime/shared_menu_keys.h"

#include "bus/election.h"
#include "keys/names.h"
#include "log/log.h"

namespace mirel {
namespace {

// A second copy of this same mod (installed twice, or left by a reload) is not another mod:
// both open the same menu, as the bus's count of other mods has it.
bool publishes(const bus::ExportView& e, u32 own_slot, Str own_name) {
    if (e.owner_slot != own_slot && e.owner == own_name) return false;
    return e.alive && e.kind == bus::menu_keys_kind && e.name == bus::menu_keys_export;
}

bool lists(Str value, const Hotkey& hotkey) {
    Result<Vec<Hotkey>, BindingError> published = keys::parse_bindings(value);
    if (!published) return false;
    for (const Hotkey& h : published.value())
        if (keys::with_own_modifier(h) == keys::with_own_modifier(hotkey)) return true;
    return false;
}

} // namespace

void SharedMenuKeys::set_own(const Vec<Hotkey>& hotkeys) {
    keys_.clear();
    for (const Hotkey& h : hotkeys) keys_.push(OwnKey{h, Press::own_menu, String()});
}

String SharedMenuKeys::export_value() const {
    String out;
    for (const OwnKey& k : keys_) {
        if (!out.empty()) out.append(", ");
        keys::append_hotkey(out, k.hotkey);
    }
    return out;
}

void SharedMenuKeys::update(const bus::Listing& listing, u32 own_slot, Str own_name) {
    const Vec<bus::ExportView>& exports = listing.exports();
    Optional<u32> host;
    for (const bus::ExportView& e : exports)
        if (publishes(e, own_slot, own_name)) {
            host = e.owner_slot;
            break;
        }
    any_shared_ = false;
    for (OwnKey& key : keys_) {
        Vec<Str> owners;
        bool others = false, host_lists = false;
        for (const bus::ExportView& e : exports) {
            if (!publishes(e, own_slot, own_name) || !lists(e.value, key.hotkey)) continue;
            owners.push(e.owner);
            others = others || e.owner_slot != own_slot;
            host_lists = host_lists || (host && e.owner_slot == host.value());
        }
        key.press = !others                            ? Press::own_menu
                    : host && host.value() == own_slot ? Press::picker
                    : host_lists                       ? Press::leave
                                                       : Press::own_menu;
        any_shared_ = any_shared_ || key.press != Press::own_menu;

        String line;
        if (others) {
            line = keys::display_hotkey(key.hotkey);
            line.append(" opens the menus of ");
            for (usize i = 0; i < owners.size(); ++i) {
                if (i > 0) line.append(i + 1 == owners.size() ? Str(" and ") : Str(", "));
                line.append(owners[i]);
            }
            line.append(key.press == Press::own_menu ? Str("; each opens its own")
                                                     : Str("; it shows the picker"));
        } else if (!key.line.empty()) {
            log::write("keys: {} opens this mod's menu alone again",
                       keys::display_hotkey(key.hotkey));
        }
        if (!line.empty() && line != key.line) log::write("keys: {}", line);
        key.line = std::move(line);
    }
}

SharedMenuKeys::Press SharedMenuKeys::press(const Hotkey& hotkey) const {
    for (const OwnKey& k : keys_)
        if (k.hotkey == hotkey) return k.press;
    return Press::own_menu;
}

} // namespace mirel
