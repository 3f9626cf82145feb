// "mirel.speech" events read as board requests: which value lists are taken, how integers,
// priorities, displays, colours and glyphs are read, and which lists are ignored.
#include "module_fixture.h"
#include "speech/request.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using speech::Request;
using speech::RequestKind;

// Builds lists of bus values from plain literals, passes them to read_request and turns the
// outcome into one line of text, so that a single table can compare all printed fields at once.
// say_with changes one value of a complete "say", and plain_but changes the matching field of the
// expected text; a case thus shows how the changed value is read and that its neighbours keep
// theirs.
std::string text(Str s) {
    return std::string(s.data(), s.size());
}

// One value of a list written in a table: an int is an `Int`, a double a `Num`.
struct V {
    enum { I, N, S, B } kind;
    long long i = 0;
    double n = 0;
    const char* s = "";
    // The constructors are implicit so that a case can be written as a plain list, as {1, "clear",
    // 42.0, -3.0}; the literal's C++ type then decides between integer and number.
    V(int v) : kind(I), i(v) {}
    V(long long v) : kind(I), i(v) {}
    V(double v) : kind(N), n(v) {}
    V(const char* v) : kind(S), s(v) {}
    // A bool given to the constructors would pick the int one, so this builds an integer and
    // changes its kind, with the truth value kept in i.
    static V boolean(bool v) {
        V out(0);
        out.kind = B;
        out.i = v;
        return out;
    }
};

Vec<bus::Value> values_of(const std::vector<V>& list) {
    Vec<bus::Value> out;
    for (const V& v : list) {
        switch (v.kind) {
        case V::I:
            out.push(bus::Value::integer(v.i));
            break;
        case V::N:
            out.push(bus::Value::number(v.n));
            break;
        case V::S:
            out.push(bus::Value::text(Str::from_cstr(v.s)));
            break;
        case V::B:
            out.push(bus::Value::boolean(v.i != 0));
            break;
        }
    }
    return out;
}

// An error of whatever sort reads "ignored", so the cases don't tell one reason from another. %g
// prints a size of 1.0 as "1".
std::string describe(const Result<Request>& read) {
    if (!read) return "ignored";
    const Request& r = read.value();
    char buffer[512];
    switch (r.kind) {
    case RequestKind::Say: {
        const speech::Line& l = r.line;
        // The strings text() makes live until snprintf has returned, so their c_str() stays good.
        // The ped is printed unsigned, which is why -1 shows as sixteen f's.
        std::snprintf(buffer, sizeof buffer,
                      "say %s ped=%#llx tag=%d text=%s secs=%g label=%s colour=%#x priority=%d "
                      "display=%d size=%g glyph=%s",
                      text(l.sender).c_str(), static_cast<unsigned long long>(l.ped), l.tag,
                      text(l.text).c_str(), l.secs, text(l.label).c_str(), l.colour, l.priority,
                      l.display, double(l.size), text(l.glyph).c_str());
        break;
    }
    case RequestKind::Clear:
        std::snprintf(buffer, sizeof buffer, "clear ped=%#llx tag=%d",
                      static_cast<unsigned long long>(r.ped), r.tag);
        break;
    case RequestKind::ClearMod:
        std::snprintf(buffer, sizeof buffer, "clear_mod %s", text(r.sender).c_str());
        break;
    }
    return buffer;
}

// A whole "say" but for the value at `at`, which becomes `v` (or is cut off with the rest when
// `at` is past the end of what is kept).
std::vector<V> say_with(std::size_t at, V v) {
    // By index: 0 version, 1 operation, 2 ped, 3 tag, 4 text, 5 seconds, 6 label, 7 colour, 8
    // priority, 9 display, 10 size. An `at` of 11 or more appends one value, which lands in the
    // glyph's place.
    std::vector<V> list = {1, "say", 0x2a, 7, "hi", 0.0, "Bob", 0xFF8000, 1, 0, 1.0};
    if (at < list.size())
        list[at] = v;
    else
        list.push_back(v);
    return list;
}

const std::string plain = "say mirel-a ped=0x2a tag=7 text=hi secs=0 label=Bob colour=0xff8000 "
                          "priority=1 display=0 size=1 glyph=";

std::string plain_but(const std::string& field, const std::string& value) {
    std::string out = plain;
    // The space in front keeps the search to whole field names. The value starts after that space,
    // the name and the '=': for "tag", 3 + 2 characters on.
    std::size_t at = out.find(" " + field + "=") + field.size() + 2;
    // The glyph is the last field and has no space after it, so there the value runs to the end.
    std::size_t end = out.find(' ', at);
    return out.replace(at, end == std::string::npos ? std::string::npos : end - at, value);
}

class SpeechRequestTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

TEST_F(SpeechRequestTest, ValuesAreCheckedAndReadAsTheBoardNeedsThem) {
    struct Case {
        const char* what;
        std::vector<V> values;
        std::string expect;
    };
    // Without the size a say has 10 values, one short of the least it needs; the glyph may be left
    // out.
    std::vector<V> ten = say_with(0, 1);
    ten.pop_back();
    // A wrong type rejects the list, except for the glyph, while some odd values are brought into
    // range: 0x12345678 keeps its low 24 bits as 0x345678, priority 5 becomes 0, display 7 becomes
    // 3. Whole Nums are read as integers below 9e15; that lies under 2^53, so a double there still
    // holds whole numbers exactly.
    const Case cases[] = {
        {"a whole say", say_with(0, 1), plain},
        {"a later version", say_with(0, 3), plain},
        {"the version as a whole Num", say_with(0, 2.0), plain},
        {"version 0", say_with(0, 0), "ignored"},
        {"a negative version", say_with(0, -1), "ignored"},
        {"a version that is not whole", say_with(0, 1.5), "ignored"},
        {"a version that is a text", say_with(0, "1"), "ignored"},
        {"an unknown operation", say_with(1, "shout"), "ignored"},
        {"an operation that is a number", say_with(1, 4), "ignored"},
        {"an operation in capitals", say_with(1, "SAY"), "ignored"},
        {"only the version", {1}, "ignored"},
        {"nothing at all", {}, "ignored"},
        {"a say of 10 values", ten, "ignored"},
        {"the ped as a whole Num", say_with(2, 42.0), plain},
        {"a negative handle keeps its 64 bits", say_with(2, -1),
         plain_but("ped", "0xffffffffffffffff")},
        {"the ped as a Num that is not whole", say_with(2, 42.5), "ignored"},
        {"the ped as a Num of 9e15", say_with(2, 9e15), "ignored"},
        {"the ped as a Num just below 9e15", say_with(2, 8999999999999998.0),
         plain_but("ped", "0x1ff973cafa7ffe")},
        {"the ped as a Num that is not a number", say_with(2, __builtin_nan("")), "ignored"},
        {"the ped as a Bool", say_with(2, V::boolean(true)), "ignored"},
        {"the lowest 32-bit tag", say_with(3, -2147483647LL - 1), plain_but("tag", "-2147483648")},
        {"a tag past 32 bits", say_with(3, 2147483648LL), "ignored"},
        {"the text as a number", say_with(4, 5), "ignored"},
        {"an empty text", say_with(4, ""), plain_but("text", "")},
        {"the seconds as an Int", say_with(5, 3), plain_but("secs", "3")},
        {"the seconds as a text", say_with(5, "3"), "ignored"},
        {"seconds that are not a number mean automatic", say_with(5, __builtin_nan("")), plain},
        {"the label as a number", say_with(6, 0), "ignored"},
        {"a colour's high bits are dropped", say_with(7, 0x12345678),
         plain_but("colour", "0x345678")},
        {"a negative colour", say_with(7, -1), plain_but("colour", "0xffffff")},
        {"a colour that is a Num not whole", say_with(7, 255.5), "ignored"},
        {"priority 2", say_with(8, 2), plain_but("priority", "2")},
        {"priority 5 is ambient", say_with(8, 5), plain_but("priority", "0")},
        {"priority -1 is ambient", say_with(8, -1), plain_but("priority", "0")},
        {"priority as a text", say_with(8, "2"), "ignored"},
        {"display 2", say_with(9, 2), plain_but("display", "2")},
        {"display 7 is carried as 3", say_with(9, 7), plain_but("display", "3")},
        {"a negative display is carried as 3", say_with(9, -2), plain_but("display", "3")},
        {"the size as an Int", say_with(10, 2), plain_but("size", "2")},
        {"the size as a text", say_with(10, "big"), "ignored"},
        {"a size that is not a number is the normal size", say_with(10, __builtin_nan("")), plain},
        {"a glyph: its first character", say_with(11, "\xe2\x98\x85x"),
         plain_but("glyph", "\xe2\x98\x85")},
        {"a glyph that is not a text is none", say_with(11, 9), plain},
        {"an empty glyph is none", say_with(11, ""), plain},
        {"values past the glyph are left alone",
         [] {
             // say_with adds one value past the size, the glyph; the one after it is pushed by
             // hand.
             std::vector<V> list = say_with(11, "*");
             list.push_back(1);
             return list;
         }(),
         plain_but("glyph", "*")},
        {"a clear", {1, "clear", 0x2a, 7}, "clear ped=0x2a tag=7"},
        {"a clear with integers as Nums", {1, "clear", 42.0, -3.0}, "clear ped=0x2a tag=-3"},
        {"a clear without its tag", {1, "clear", 0x2a}, "ignored"},
        {"a clear of version 0", {0, "clear", 0x2a, 7}, "ignored"},
        {"a clear_mod", {1, "clear_mod"}, "clear_mod mirel-a"},
        {"a clear_mod with more values", {1, "clear_mod", 5}, "clear_mod mirel-a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sender is passed beside the list, not as one of its values, and shows up in what a
        // say and a clear_mod read as.
        EXPECT_EQ(describe(speech::read_request("mirel-a", values_of(c.values))), c.expect);
    }
}

} // namespace
} // namespace mirel::testing
