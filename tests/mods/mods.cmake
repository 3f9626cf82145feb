# The test mods, for both builds: each a DLL on the Windows build, and a mirel-sim of its own
# with the mod linked in on the native one.
# A second mod, for the tests of several mods in one game:
mirel_add_mod(mirel-wave SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/wave/mod.cpp)
# A mod that runs timers, for the end-to-end tests of timers and profiling.
mirel_add_mod(mirel-ticker SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/ticker/mod.cpp)
# One that keeps a count in its store, for the store's tests.
mirel_add_mod(mirel-keeper SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/keeper/mod.cpp)
# One with a hotkey, for key presses through the game's key table.
mirel_add_mod(mirel-keys SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/keys/mod.cpp)
# One that reports the controller buttons it sees, for controllers through the stand-ins.
mirel_add_mod(mirel-pads SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/pads/mod.cpp)
# One that probes and teleports, for the world operations against the stand-in game's exports.
mirel_add_mod(mirel-world SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/world/mod.cpp)
# One that logs every game event, vehicle change and zone change it is told of.
mirel_add_mod(mirel-events SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/events/mod.cpp)
# One that places images, for the image overlay through the stand-in movie store.
mirel_add_mod(mirel-images SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/images/mod.cpp)
# One with a menu, for menus opened and driven through the game's key table.
mirel_add_mod(mirel-menus SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/menus/mod.cpp)
# One written with the standard library's containers, strings and algorithms.
mirel_add_mod(mirel-stdlib SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/stdlib/mod.cpp)
# The README's example mod, played by its scenario.
mirel_add_mod(mirel-tour SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/tour/mod.cpp)
# Two with button prompts, for the hint line several mods share.
mirel_add_mod(mirel-hints SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/hints/mod.cpp)
mirel_add_mod(mirel-signs SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/signs/mod.cpp)
