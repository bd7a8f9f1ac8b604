# The configuration that ./run.sh and ./test.sh give the release build they share in build/, sourced
# by both. Both ask for the same compile options, so that switching between them keeps every object
# built: an option that differed would rebuild the whole tree each time.
# shellcheck shell=bash

# Every target compiles its sources in unity batches, a fraction of the CPU time
# (TAVREL_UNITY_BUILD=OFF builds one file at a time).
fast_build=(-DTAVREL_UNITY_BUILD="${TAVREL_UNITY_BUILD:-ON}")
# Line tables are all a backtrace needs, the failing test's or the program's; full debug information
# costs about a third of the compile time.
release_build=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG"
               -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" "${fast_build[@]}")
