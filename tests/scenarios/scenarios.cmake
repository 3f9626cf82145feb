# durvik's scenarios in this folder, each run as `<prefix>_scenario_<name>`.
set(mirel_durvik_scenarios choices_before_player_menu choices_before_player_action
    lung_capacity_put_back controller_chord)

# The scenario runs of mirel-sim, for both builds: the demo, durvik's own scenarios and the menu
# in the help box pass, a failed expectation and a bad line end the run the way they should.
# `mirel_scenario_tests(<prefix> [runner...])`.
function(mirel_scenario_tests prefix)
  set(runner ${ARGN})
  set(dir ${CMAKE_SOURCE_DIR}/tests/scenarios)
  add_test(NAME ${prefix}_scenario_demo
           COMMAND ${runner} $<TARGET_FILE:mirel-sim> --quiet --script
                   ${CMAKE_SOURCE_DIR}/scenarios/durvik_demo.txt
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  foreach(name ${mirel_durvik_scenarios})
    add_test(NAME ${prefix}_scenario_${name}
             COMMAND ${runner} $<TARGET_FILE:mirel-sim> --quiet --script ${dir}/${name}.txt
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endforeach()
  add_test(NAME ${prefix}_scenario_help_box
           COMMAND ${runner} $<TARGET_FILE:mirel-sim> --quiet --no-movie-store --script
                   ${CMAKE_SOURCE_DIR}/scenarios/durvik_help_box.txt
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  string(REPLACE ";" " " runner_word "${runner}")
  add_test(NAME ${prefix}_scenario_failed_expectation
           COMMAND ${CMAKE_COMMAND} -DRUNNER=${runner_word} -DSIM=$<TARGET_FILE:mirel-sim>
                   -DSCENARIO=${dir}/failing_expectation.txt -DSTATUS=1
                   "-DERROR_TEXT=failing_expectation.txt:4: expected rank.32 = 5, the game holds 100"
                   "-DOUTPUT_TEXT=FAILED ${dir}/failing_expectation.txt:6: the latest notification is"
                   -P ${dir}/check_run.cmake
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  add_test(NAME ${prefix}_scenario_parse_error
           COMMAND ${CMAKE_COMMAND} -DRUNNER=${runner_word} -DSIM=$<TARGET_FILE:mirel-sim>
                   -DSCENARIO=${dir}/parse_error.txt -DSTATUS=2
                   "-DERROR_TEXT=parse_error.txt:3: unknown key name `F13`"
                   -P ${dir}/check_run.cmake
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endfunction()
