#!/bin/sh
# Links a mod's DLL. When the link fails because the mod uses a part of C++ that a mod's image
# does not have (iostreams, threads, the C runtime, a global that needs a constructor), it
# says so in one message instead of the linker's page of output, which is kept in a file.
#   mirel_mod_link.sh MOD LINKER_OUTPUT_FILE LINK_COMMAND...
mod="$1"
output="$2"
shift 2
if "$@" >"$output" 2>&1; then
    cat "$output"
    exit 0
fi

# What the linker missed: undefined symbols one per line, and the image's own checks.
report=$(
    {
        sed -n "s/.*undefined reference to \`\(.*\)'\$/symbol \1/p" "$output"
        grep -o 'a global needs a static \(constructor\|destructor\)' "$output" | sed 's/^/check /'
    } | sort -u | awk '
    # The name without template arguments, parameters and return type, for reading.
    function short(s) {
        while (gsub(/<[^<>]*>/, "", s)) {}
        while (gsub(/\([^()]*\)/, "", s)) {}
        sub(/ const$/, "", s)
        if (s !~ /^(typeinfo|vtable) for |^operator /) sub(/^.* /, "", s)
        return s
    }
    function add(kind, what) {
        if (!(kind in seen)) { ++kinds; seen[kind] = 0 }
        if (seen[kind] < 3 && !((kind, what) in named)) {
            named[kind, what] = 1
            examples[kind] = examples[kind] (seen[kind]++ ? ", " : "") (kind == "static" ? what : short(what))
        }
    }
    $1 == "check" { add("static", substr($0, 7)); next }
    {
        s = substr($0, 8)
        sub(/^__imp_/, "", s)
        # Called by what is named anyway (the destructor of a joinable std::thread).
        if (s == "std::terminate()") { terminate = 1; next }
        if (s ~ /^(__cxa_(throw|allocate_exception|begin_catch|end_catch|rethrow|free_exception)|__gxx_personality|_Unwind_)/ ||
            s ~ /^std::(exception::|rethrow_exception|current_exception)|^typeinfo for /)
            add("exceptions", s)
        else if (s ~ /std::(cout|cerr|clog|cin|wcout|wcerr|ios_base|basic_ios|(basic_)?[io]?stream|basic_[io]?stringstream|basic_stringbuf|basic_[io]?fstream|basic_filebuf|basic_streambuf|__ostream_insert|__cxx11::basic_[io]?stringstream|__cxx11::basic_stringbuf|endl)/)
            add("iostreams", s)
        else if (s ~ /^pthread_|^sched_|__gthread|std::(thread|this_thread|jthread|mutex|recursive_mutex|timed_mutex|shared_mutex|condition_variable|__future|future|promise|__basic_future|__once|call_once|__atomic_futex|stop_token|counting_semaphore|__sleep_for)/)
            add("threads", s)
        else if (s ~ /std::(locale|ctype|use_facet|has_facet|num_get|num_put|numpunct|codecvt|collate|moneypunct|money_get|money_put|time_get|time_put|messages|__cxx11::(collate|numpunct|messages|moneypunct|time_get))/)
            add("locale", s)
        else if (s ~ /^(atexit|_onexit|__cxa_atexit|__dso_handle)$/)
            add("static", s)
        else if (s ~ /std::|^operator |^typeinfo|^vtable for /)
            add("library", s)
        else if (s ~ /^[A-Za-z_][A-Za-z0-9_@]*$/)
            add("crt", s)
        else
            add("other", s)
    }
    END {
        if (terminate && !kinds) add("library", "std::terminate()")
        # <iostream> brings a global of its own and the locale behind its streams.
        if ("iostreams" in seen) {
            delete seen["static"]
            delete seen["locale"]
        }
        advice["exceptions"] = "exceptions (throw, try, catch): return an Error from the handler instead"
        advice["iostreams"] = "iostreams and string or file streams (std::cout, std::ostringstream, std::ofstream): write to the log with ctx.log"
        advice["threads"] = "threads and locks (std::thread, std::mutex, std::async): a mod runs on the game'"'"'s threads one call at a time; later work goes in a timer"
        advice["locale"] = "locales (std::locale and its facets)"
        advice["static"] = "a global or static object that needs code at start or exit (a std::string or std::vector at namespace scope, a function-local static one): make globals constinit and trivially destructible, and keep such objects in what the set-up captures"
        advice["library"] = "a compiled part of the standard library (std::map and std::set, std::unordered_map, std::make_shared, std::chrono clocks, std::filesystem, ...): use the header-only part, for example a sorted std::vector with std::lower_bound, or ctx.now() for the time"
        advice["other"] = "what the mod names but nothing defines"
        advice["crt"] = "a function of the C runtime or of Windows (printf, malloc, fopen, ...): a mod'"'"'s DLL has neither and no import table; use ctx.log, the library'"'"'s containers and the framework'"'"'s services"
        # Nothing known: the linker says it best.
        known = 0
        for (kind in seen) if (kind != "other") known = 1
        if (!known) exit
        n = split("exceptions iostreams threads locale library static crt other", order, " ")
        for (i = 1; i <= n; ++i)
            if (order[i] in seen)
                printf "  - %s\n    (%s)\n", advice[order[i]], examples[order[i]]
    }'
)

if [ -z "$report" ]; then
    # Nothing this script knows: the linker's own words.
    cat "$output"
else
    echo "mirel: the mod \`$mod\` can't be linked: it uses what a mod's DLL doesn't have:"
    echo "$report"
    echo "  A mod has the header-only part of the standard library (containers, strings,"
    echo "  algorithms) on the host's memory, and nothing that needs a C runtime; see \"For mod"
    echo "  authors\" in README.md. The linker's own output: $output"
fi
exit 1
