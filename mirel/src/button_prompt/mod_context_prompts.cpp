// The prompt operations of the set-up and of the mod context.
#include "registry/action_registry.h"
#include "runtime/runtime.h"
#include "sys/utf8.h"

namespace mirel {
namespace {

constexpr Str bad_name_text = "a prompt name is lower-case letters, digits and `_`";
// The numbers in these texts are typed out, while the checks use pad_button_count, prompt_text_max
// and prompt_key_label_max: change them together.
constexpr Str bad_button_text = "a prompt's button is one of the 14 of `PadButton`";
constexpr Str bad_text_text = "a prompt's text is 1 to 48 bytes of UTF-8 without NUL";
constexpr Str bad_key_label_text = "a prompt's key label is at most 24 bytes of UTF-8 without NUL";
constexpr Str named_twice_text = "the mod already has a prompt of that name";

// The limit counts bytes, not characters: 24 two-byte letters fill a limit of 48. Empty text
// passes, as a key label may be empty; add_prompt() refuses an empty prompt text itself.
bool fits(Str text, usize limit) {
    if (text.size() > limit || !utf8::valid(text)) return false;
    // NUL is valid UTF-8, so the test above lets it through.
    for (char c : text)
        if (c == '\0') return false;
    return true;
}

} // namespace

// Every check comes before the first change to `prompts_`, so a refused prompt leaves the
// definition as it was.
Status ModDefinition::add_prompt(const PromptSpec& spec, std::initializer_list<u32> held_controls) {
    if (!registry::valid_action_name(spec.name)) return Error::invalid_argument(bad_name_text);
    if (usize(spec.button) >= pad_button_count) return Error::invalid_argument(bad_button_text);
    if (spec.text.empty() || !fits(spec.text, prompt_text_max))
        return Error::invalid_argument(bad_text_text);
    if (!fits(spec.key_label, prompt_key_label_max))
        return Error::invalid_argument(bad_key_label_text);
    Optional<u32> action;
    // The action has to be declared before its prompt, which keeps the index in `actions_` and not
    // the name.
    for (usize i = 0; i < actions_.size() && !action; ++i)
        if (actions_[i].name == spec.action) action = u32(i);
    if (!action) return Error::not_found();
    for (const detail::PromptDeclaration& p : prompts_)
        if (p.name == spec.name) return Error::refused(named_twice_text);
    detail::PromptDeclaration& declared = prompts_.emplace();
    declared.name.append(spec.name);
    declared.action = action.value();
    declared.button = spec.button;
    declared.order = spec.order;
    declared.text.append(spec.text);
    declared.key_label.append(spec.key_label);
    // Copied one by one, since an initializer_list doesn't keep its numbers alive after the call.
    for (u32 id : held_controls) declared.held_controls.push(id);
    return {};
}

Status PromptOps::show(Str name, u64 duration_ms) {
    return context_.runtime_.prompts_.show(name, context_.now_, duration_ms);
}

Status PromptOps::hide(Str name) {
    return context_.runtime_.prompts_.hide(name);
}

bool PromptOps::shown(Str name) const {
    return context_.runtime_.prompts_.shown(name, context_.now_);
}

} // namespace mirel
