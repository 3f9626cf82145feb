#include "i18n/translate.h"

#include "i18n/translation_file.h"
#include "resources/embedded.h"
#include "sys/memory.h"
#include "sys/unpack.h"

#include <atomic>

namespace mirel::i18n {
namespace {

constexpr Str folder = "i18n/";
constexpr Str extension = ".txt";
constexpr Str what_placeholder = "{what}";

bool is_file_of(Str path, Str code) {
    if (path.size() < folder.size() + extension.size()) return false;
    if (!path.starts_with(folder) || !path.ends_with(extension)) return false;
    Str name = path.substr(folder.size(), path.size() - folder.size() - extension.size());
    return equals_ignore_ascii_case(name, code);
}

// The unpacked files by language number, each a block of its size followed by its text; set
// once and kept until the copy unloads, since lookups hand out views into them.
constinit std::atomic<char*> unpacked[language_count] = {};

Str text_of_block(const char* block) {
    usize size;
    sys::copy_bytes(&size, block, sizeof size);
    return Str(block + sizeof size, size);
}

// The text of a packed file; empty when it can't be unpacked, so that lookups fall back as
// they do for a missing file.
Str unpacked_text(u32 number, const resources::Entry& entry) {
    std::atomic<char*>& slot = unpacked[number];
    if (char* block = slot.load(std::memory_order_acquire)) return text_of_block(block);

    Str dictionary;
    if (entry.dictionary) {
        // Every packed file refers to English only, which is packed without a dictionary.
        const Language& english_row = language(english);
        if (number == english || !is_file_of(Str::from_cstr(entry.dictionary), english_row.code))
            return Str();
        dictionary = language_file(english_row);
        if (dictionary.empty()) return Str();
    }
    usize size = usize(*entry.unpacked_size);
    char* block = static_cast<char*>(sys::try_allocate(sizeof size + size));
    if (!block) return Str();
    sys::copy_bytes(block, &size, sizeof size);
    if (!unpack::into(entry.bytes(), dictionary, block + sizeof size, size)) {
        sys::release(block);
        return Str();
    }
    // Two threads may unpack the same file at once; the first to publish wins.
    char* published = nullptr;
    if (!slot.compare_exchange_strong(published, block, std::memory_order_acq_rel,
                                      std::memory_order_acquire)) {
        sys::release(block);
        block = published;
    }
    return text_of_block(block);
}

} // namespace

Str language_file(const Language& row) {
    if (!row.menus) return Str();
    for (usize i = 0; i < resources::count(); ++i) {
        const resources::Entry& entry = resources::all()[i];
        if (!is_file_of(Str::from_cstr(entry.path), row.code)) continue;
        return entry.unpacked_size ? unpacked_text(number_of(row), entry) : entry.bytes();
    }
    return Str();
}

void unpack_translations() {
    language_file(language(english));
    language_file(menu_language());
}

void release_translations() {
    for (std::atomic<char*>& slot : unpacked)
        if (char* block = slot.exchange(nullptr, std::memory_order_acq_rel)) sys::release(block);
}

String translate_from(Str menu_file, Str english_file, Str key) {
    if (Result<String> value = lookup(menu_file, key)) return value.take();
    if (Result<String> value = lookup(english_file, key)) return value.take();
    return String(key);
}

String translate(Str key) {
    const Language& menu = menu_language();
    const Language& english_row = language(english);
    return translate_from(language_file(menu),
                          &menu == &english_row ? Str() : language_file(english_row), key);
}

String fill(Str text, Str placeholder, Str value) {
    if (placeholder.empty()) return String(text);
    String out;
    usize from = 0;
    for (usize at = text.find(placeholder); at != Str::npos; at = text.find(placeholder, from)) {
        out.append(text.substr(from, at - from));
        out.append(value);
        from = at + placeholder.size();
    }
    out.append(text.drop(from));
    return out;
}

String localized(const Error& error) {
    String text = translate(Error::translation_key(error.kind()));
    if (text.view().find(what_placeholder) == Str::npos) return text;
    return fill(text.view(), what_placeholder, error.what());
}

} // namespace mirel::i18n
