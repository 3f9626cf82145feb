#!/bin/sh
# Compiles a source of a mod. When the compiler refuses what every mod is built without
# (exceptions, RTTI), one line after its errors says so and what to use instead: the
# compiler's own advice would be to switch them on.
#   mirel_mod_compile.sh COMPILE_COMMAND...
output=$("$@" 2>&1)
status=$?
[ -z "$output" ] || printf '%s\n' "$output"
[ "$status" -eq 0 ] && exit 0
case "$output" in
*"exception handling disabled"*)
    echo "mirel: a mod is built without exceptions: return an Error from the handler or hook" \
        "instead (\"For mod authors\" in README.md)" ;;
esac
case "$output" in
*"-fno-rtti"*)
    echo "mirel: a mod is built without RTTI (typeid, dynamic_cast): give the class a virtual" \
        "function that answers what it is (\"For mod authors\" in README.md)" ;;
esac
exit "$status"
