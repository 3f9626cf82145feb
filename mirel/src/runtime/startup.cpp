#include "runtime/startup.h"

#include "config/parse.h"
#include "config/warnings.h"
#include "i18n/languages.h"
#include "log/log.h"
#include "settings/runtime_settings.h"
#include "sys/link.h"
#include "sys/utf8.h"
#include "win32/files.h"

namespace mirel {
namespace {

constexpr Str framework_version = "0.2.26-beta.4";
constexpr Str config_file_name = "mirel.toml";
constexpr Str saved_settings_name = "settings.toml";
constexpr usize config_file_limit = 65536;
constexpr usize saved_settings_limit = 16u << 20;

enum class FileState { NotFound, NotRead, Read };

Str state_word(FileState state) {
    switch (state) {
    case FileState::NotFound:
        return "not found";
    case FileState::NotRead:
        return "not read";
    case FileState::Read:
        break;
    }
    return "read";
}

// Parses `text` onto the entries of the sources before it. Only the errors that will be
// listed are kept; the others are counted.
void parse_source(Str text, Str source, Vec<ConfigEntry>& merged, config::Warnings& warnings) {
    Vec<config::ParseError> errors;
    usize not_kept = 0;
    config::parse_onto(text, merged, errors, config::Warnings::listed_per_source, not_kept);
    for (const config::ParseError& error : errors)
        warnings.add("{} line {}: {}", source, error.line, error.message);
    warnings.count_unlisted(not_kept);
}

// Parses the file onto the entries of the sources before it. A file that can't be read whole
// is not used at all: its lost part may hold the line that corrects one read before it. The
// warning names the file and why; the caller counts the file's warnings as its own.
FileState read_config_file(const files::WidePath& path, Str name, usize limit,
                           Vec<ConfigEntry>& merged, config::Warnings& warnings) {
    Result<Vec<u8>> bytes = files::read_file(path.data(), limit);
    if (!bytes) {
        Error error = bytes.error();
        if (error == Error::not_found()) return FileState::NotFound;
        if (error == files::too_large)
            warnings.add("{} is larger than {} bytes; not read", name, limit);
        else
            warnings.add("{}: {}; not read", name, error.text());
        return FileState::NotRead;
    }
    const Vec<u8>& data = bytes.value();
    Str raw(reinterpret_cast<const char*>(data.data()), data.size());
    // Only broken text is repaired: a copy would double what a large file costs.
    if (utf8::valid(raw)) {
        parse_source(raw, name, merged, warnings);
    } else {
        String decoded = utf8::decode_lossy(raw);
        parse_source(decoded.view(), name, merged, warnings);
    }
    return FileState::Read;
}

// Opens the log file and returns its name as seen from the game's folder, or an empty name
// when no file could be opened (or none is wanted).
String open_log(const RuntimeSettings& settings, Str name, const files::WidePath& dir) {
    if (!settings.log_file) {
        log::open(nullptr);
        return String();
    }
    auto open = [&dir](String file) {
        log::open(files::join(dir, file.view()).data());
        return log::is_open() ? std::move(file) : String();
    };
    link::ModPosition position = link::mod_position();
    if (position.mods() == 1) return open(String("mirel.log"));
    // A folder that can't be made shows as a log file that can't be opened, just below.
    (void)files::ensure_directory(files::join(dir, "mods").data());
    String file = open(format("mods\\{}.log", name));
    if (!file.empty()) return file;
    return open(position.index == 0 ? String("mirel.log") : format("mirel-{}.log", name));
}

// The full key without its last component.
Str section_of(Str key) {
    usize dot = key.rfind('.');
    return dot == Str::npos ? Str() : key.first(dot);
}

bool saved_section_allowed(Str section) {
    return section == Str("keys") || section == Str("mod") || section.starts_with("mod.");
}

// settings.toml may only hold the mod's own sections and key bindings.
void read_saved_settings(Vec<ConfigEntry>& merged, config::Warnings& warnings, Str name,
                         const files::WidePath& dir) {
    files::WidePath path = files::join(dir, format("mods\\{}\\{}", name, saved_settings_name));
    usize first = merged.size();
    FileState state =
        read_config_file(path, saved_settings_name, saved_settings_limit, merged, warnings);
    if (state != FileState::Read) return;
    // Named while the entries (and the text the names point into) are still there; a run
    // of one section is named once, as the warning is.
    Vec<Str> ignored;
    for (usize i = first; i < merged.size(); ++i) {
        Str section = section_of(merged[i].key());
        if (!saved_section_allowed(section) && (ignored.empty() || !(ignored.back() == section)))
            ignored.push(section);
    }
    for (usize at : config::first_occurrences(ignored))
        warnings.add("{}: section `[{}]` ignored (only [mod...] and [keys] are read there)",
                     saved_settings_name, ignored[at]);
    usize kept = first;
    for (usize i = first; i < merged.size(); ++i) {
        if (!saved_section_allowed(section_of(merged[i].key()))) continue;
        if (kept != i) merged[kept] = std::move(merged[i]);
        ++kept;
    }
    merged.truncate(kept);
    usize taken = kept - first;
    if (taken)
        log::write("config: {} saved setting(s) read from mods\\{}\\{}", taken, name,
                   saved_settings_name);
}

void write_mod_line(const ModDefinition& mod) {
    String line = format("mod: {} {}", mod.name(), mod.version());
    if (!mod.author().empty()) format_into(line, " by {}", mod.author());
    if (!mod.note().empty()) format_into(line, " ({})", mod.note());
    if (!mod.description().empty()) format_into(line, ": {}", mod.description());
    log::write_line(line);
}

} // namespace

Runtime* start_runtime(const ModEntry& entry, StartMode mode, u32 thread_id, u64 now) {
    if (!link::ok()) return nullptr;

    config::Warnings warnings;
    Str host_text = link::host_config();
    Vec<ConfigEntry> merged;
    warnings.about("embedded config", [&] {
        parse_source(utf8::valid(host_text) ? host_text : Str(), "embedded config", merged,
                     warnings);
    });

    files::WidePath dir = files::exe_dir();
    FileState file = FileState::NotFound;
    warnings.about(config_file_name, [&] {
        file = read_config_file(files::join(dir, config_file_name), config_file_name,
                                config_file_limit, merged, warnings);
    });

    RuntimeSettings settings = settings::read_runtime_settings(merged, warnings);
    SpeechSettings speech = settings::read_speech_settings(merged, warnings);

    String log_file = open_log(settings, entry.name, dir);
    link::ModPosition position = link::mod_position();
    log::write("Mirel {} running {} {} (mod {} of {}); game timestamp {:#010x}", framework_version,
               entry.name, entry.version, position.index + 1, position.mods(), link::build_stamp());
    log::write("config: embedded {} bytes, {} {}", host_text.size(), config_file_name,
               state_word(file));
    i18n::choose_language_at_startup(merged);

    if (!settings.enabled) {
        log::write("mirel.enabled = false: not running any actions");
        return nullptr;
    }

    warnings.about(saved_settings_name,
                   [&] { read_saved_settings(merged, warnings, entry.name, dir); });

    ModDefinition mod(entry.name, entry.version, std::move(merged));
    entry.setup(mod);
    write_mod_line(mod);

    u32 home_thread = mode == StartMode::FirstInputCall ? thread_id : 0;
    Runtime* runtime =
        sys::create<Runtime>(std::move(settings), speech, mode, home_thread, now, std::move(mod));
    runtime->report_start(warnings, std::move(log_file));
    if (mode == StartMode::FirstInputCall)
        log::write("running actions on thread {} (the thread of the first cheat-input call)",
                   thread_id);
    else
        log::write("registered early, before the game's UI loads; actions run on the first "
                   "cheat-input call's thread");
    runtime->join_bus(entry.version, now);
    return runtime;
}

} // namespace mirel
