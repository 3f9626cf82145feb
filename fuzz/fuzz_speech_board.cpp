// The speech board from any run of requests and ticks, as other mods may send them: whatever
// arrives, it keeps at most 48 speakers, one per ped and tag, at most 4 waiting lines each in
// priority order, lines that stay 0.5 s to 30 s, no speaker past its windows, and at most 60
// outcome lines. Each record of the input is a request built from its bytes, or raw bytes read
// as an event's values.
#include "bus/values.h"
#include "fuzz_host.h"
#include "speech/speech.h"

#include <cstdint>

using namespace mirel;
using mirel::fuzzing::require;

namespace {

constexpr Str texts[] = {"Hello there!",
                         "",
                         "Look out!",
                         "\xc3\xa4\xc3\xb6\xc3\xbc",
                         "Nice weather today.",
                         "x",
                         "A line long enough to need the longest automatic time of all, and "
                         "then some more words so that it would stay past nine seconds."};
constexpr Str senders[] = {"mirel-a", "mirel-b", ""};
constexpr Str ops[] = {"say", "clear", "clear_mod", "shout"};

Vec<bus::Value> request(const uint8_t* r) {
    Vec<bus::Value> v;
    u8 op = r[0] % 8;
    v.push(bus::Value::integer(op == 7 ? 0 : 1));
    v.push(bus::Value::text(ops[op < 5 ? 0 : op == 5 ? 1 : op == 6 ? 2 : 3]));
    v.push(bus::Value::integer(1 + r[1] % 60));
    v.push(bus::Value::integer(r[2] & 1));
    if (op >= 5) return v;
    v.push(bus::Value::text(texts[r[3] % (sizeof texts / sizeof texts[0])]));
    v.push(bus::Value::number(double(int(r[4] % 40) - 5)));
    v.push(bus::Value::text("Label"));
    v.push(bus::Value::integer(0xFFFFFF));
    v.push(bus::Value::integer((r[2] >> 1) % 4));
    v.push(bus::Value::integer(r[4] % 5));
    v.push(bus::Value::number(1.0));
    return v;
}

void check(const speech::Speech& s, u64 now) {
    const Vec<speech::Speaker>& speakers = s.board().speakers();
    require(speakers.size() <= speech::speaker_limit);
    for (usize i = 0; i < speakers.size(); ++i) {
        const speech::Speaker& a = speakers[i];
        for (usize j = i + 1; j < speakers.size(); ++j)
            require(a.ped != speakers[j].ped || a.tag != speakers[j].tag);
        require(a.queue.size() <= speech::queue_limit);
        for (usize q = 1; q < a.queue.size(); ++q)
            require(a.queue[q - 1].priority >= a.queue[q].priority);
        if (a.speaking) {
            u64 length = a.current.end_ms - a.current.start_ms;
            require(a.current.end_ms > now && length >= 500 && length <= 30000);
        }
        bool remembers = false;
        for (const speech::RecentText& r : a.recent) remembers = remembers || r.expiry_ms > now;
        require(a.speaking || !a.queue.empty() || a.talked_until_ms > now || remembers);
    }
    require(s.board().taken_off().empty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    // The host keeps every outcome line; a run's 60 are enough.
    sim::Host::current().clear_debug_output();
    SpeechSettings settings;
    settings.ambient = size % 2 == 0;
    settings.secs = float(size % 4);
    speech::Speech speech(settings);
    u64 now = 1000;
    usize at = 0;
    while (at + 6 <= size) {
        const uint8_t* r = data + at;
        at += 6;
        Str sender = senders[(r[2] >> 3) % 3];
        bool hosts = (r[0] & 0x80) != 0;
        if ((r[0] & 0x40) != 0) {
            // Raw values: r[1] bytes after the record.
            usize length = r[1] % 64;
            if (at + length > size) length = size - at;
            Result<Vec<bus::Value>> values = bus::decode(data + at, length);
            at += length;
            if (values) speech.take_event(sender, values.value(), now, hosts);
        } else {
            speech.take_event(sender, request(r), now, hosts);
        }
        now += u64(r[5]) * 37;
        speech.tick(now, hosts);
        check(speech, now);
    }
    require(speech.log_cap().written() <= speech::LogCap::limit);
    return 0;
}
