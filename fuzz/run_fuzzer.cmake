# Runs one fuzz target for SECONDS over a scratch copy of its seed corpus, so
# that the inputs it finds never land in the repository. Fails on any
# finding and names the input that shows it.
#   cmake -DFUZZER=bin -DCORPUS=dir -DWORK=dir -DSECONDS=n [-DDICT=file] -P run_fuzzer.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus ${WORK}/findings)
file(COPY ${CORPUS}/ DESTINATION ${WORK}/corpus)

set(args -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix=${WORK}/findings/)
if(DICT)
  list(APPEND args -dict=${DICT})
endif()
set(ENV{ASAN_OPTIONS} "detect_leaks=1:abort_on_error=0")
if(EXISTS /usr/lib/llvm-14/bin/llvm-symbolizer)
  set(ENV{ASAN_SYMBOLIZER_PATH} /usr/lib/llvm-14/bin/llvm-symbolizer)
endif()
set(ENV{UBSAN_OPTIONS} "print_stacktrace=1:halt_on_error=1")
execute_process(COMMAND ${FUZZER} ${args} ${WORK}/corpus RESULT_VARIABLE status)

file(GLOB findings ${WORK}/findings/*)
if(NOT status EQUAL 0 OR findings)
  message(FATAL_ERROR "fuzzing ${FUZZER} found a fault (exit status ${status}). "
                      "Inputs that show it: ${findings}. Reproduce with: ${FUZZER} <input>; "
                      "once mended, add the input to ${CORPUS}/.")
endif()
