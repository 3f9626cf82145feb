// An owned UTF-8 text, always NUL-terminated so it can be handed to the debugger output.
#pragma once

#include "mirel/str.h"
#include "mirel/vec.h"

namespace mirel {

class String {
  public:
    String() = default;
    explicit String(Str text) { append(text); }
    String(const String&) = delete;
    String& operator=(const String&) = delete;
    String(String&&) noexcept = default;
    String& operator=(String&&) noexcept = default;

    String clone() const { return String(view()); }

    Str view() const { return bytes_.empty() ? Str() : Str(bytes_.data(), bytes_.size() - 1); }
    operator Str() const { return view(); }
    const char* c_str() const { return bytes_.empty() ? "" : bytes_.data(); }
    char* data() { return bytes_.empty() ? nullptr : bytes_.data(); }
    usize size() const { return bytes_.empty() ? 0 : bytes_.size() - 1; }
    bool empty() const { return size() == 0; }
    char operator[](usize i) const { return view()[i]; }
    bool operator==(Str other) const { return view() == other; }
    // Without it, two Strings compare through Str both ways round, which C++20 calls ambiguous.
    bool operator==(const String& other) const { return view() == other.view(); }

    void reserve(usize n) { bytes_.reserve(n + 1); }
    void clear() {
        if (!bytes_.empty()) {
            bytes_.truncate(1);
            bytes_[0] = '\0';
        }
    }
    void push(char c) {
        terminate_open();
        bytes_.back() = c;
        bytes_.push('\0');
    }
    void append(Str text) {
        if (text.empty()) return;
        terminate_open();
        bytes_.pop(); // the NUL goes back after the new bytes
        bytes_.append(text.data(), text.size());
        bytes_.push('\0');
    }
    void append_repeated(char c, usize count) {
        reserve(size() + count);
        for (usize i = 0; i < count; ++i) push(c);
    }
    void truncate(usize n) {
        if (n >= size()) return;
        bytes_.truncate(n + 1);
        bytes_[n] = '\0';
    }
    // Writable access for byte-wise edits that keep the length.
    char& at(usize i) {
        MIREL_CHECK(i < size(), "index out of range");
        return bytes_[i];
    }

  private:
    void terminate_open() {
        if (bytes_.empty()) bytes_.push('\0');
    }
    Vec<char> bytes_;
};

} // namespace mirel
