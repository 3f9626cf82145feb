// Configuration text of any shape: the parser, section lookups, every value reader and the
// settings readers must neither crash nor break their own promises.
#include "config/decimal_float.h"
#include "config/parse.h"
#include "config/warnings.h"
#include "fuzz_host.h"
#include "settings/runtime_settings.h"
#include "sys/utf8.h"

#include <cstdint>

namespace {

using namespace mirel;
using mirel::fuzzing::require;

bool is_lower_name(Str key) {
    if (!config::valid_name(key)) return false;
    for (char c : key)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

void read_every_way(Str value) {
    (void)config::read_bool(value);
    (void)config::read_uint(value);
    if (Result<float> real = config::read_float(value, 0.5f, 2.0f))
        require(real.value() >= 0.5f && real.value() <= 2.0f);
    if (Result<float> real = config::read_float(value, -3.4e38f, 3.4e38f))
        require(real.value() - real.value() == 0.0f);
    Str text = config::read_text(value);
    require(text.data() >= value.data() && text.end() <= value.end());
    require(config::read_text(text) == text); // trimming is idempotent
    (void)config::parse_float(value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    Str input(reinterpret_cast<const char*>(data), size);
    // Start-up hands the parser either checked or repaired UTF-8; try both and the raw bytes.
    String repaired = utf8::decode_lossy(input);
    for (Str text : {input, repaired.view()}) {
        config::ParseResult result = config::parse(text);
        u32 last_line = 0;
        for (const config::ParseError& error : result.errors) {
            require(error.line > last_line);
            last_line = error.line;
            (void)config::describe(error);
        }
        usize checked = 0;
        for (const ConfigEntry& entry : result.entries) {
            require(is_lower_name(entry.key()));
            require(entry.key().contains('.'));
            read_every_way(entry.value());
            // Every key is found again through its section (a bounded number, for speed).
            if (++checked > 32) continue;
            Str key = entry.key();
            usize dot = key.find('.');
            Str name = key.first(dot);
            bool found = false;
            for (const config::SectionPair& pair : config::section(result.entries, name))
                found |= pair.key == key.drop(dot + 1);
            require(found);
        }
        config::Warnings warnings;
        RuntimeSettings runtime = settings::read_runtime_settings(result.entries, warnings);
        require(runtime.model_wait_ms <= 60000 && runtime.pad_menu_hold_ms <= 5000);
        SpeechSettings speech = settings::read_speech_settings(result.entries, warnings);
        require(speech.size >= 0.5f && speech.size <= 2.0f);
        require(speech.secs >= 0.0f && speech.secs <= 30.0f);
        require(speech.distance >= 2.0f && speech.distance <= 100.0f);
    }
    // The readers also see bytes that no parser produced.
    read_every_way(input);
    return 0;
}
