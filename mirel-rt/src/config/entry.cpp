#include "config/entry.h"

#include "sys/fatal.h"
#include "sys/memory.h"

namespace mirel {

EntryText EntryText::with_room(usize capacity) {
    MIREL_CHECK(capacity < (~usize{0} / 2), "allocation too large");
    EntryText text;
    text.block_ = static_cast<Block*>(sys::allocate(sizeof(Block) + capacity));
    ::new (text.block_) Block{1, capacity, 0};
    return text;
}

EntryText& EntryText::operator=(EntryText&& other) noexcept {
    if (this != &other) {
        drop();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void EntryText::release() {
    sys::release(block_);
}

ConfigEntry::ConfigEntry(Str key, Str value)
    : text(EntryText::with_room(key.size() + value.size())) {
    sys::copy_bytes(text.free_space(), key.data(), key.size());
    this->key = text.take(key.size());
    sys::copy_bytes(text.free_space(), value.data(), value.size());
    this->value = text.take(value.size());
}

} // namespace mirel
