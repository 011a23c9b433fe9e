# zv_layer(name deps...): one static library per source folder, from every
# .cpp in it.  Dependencies point down the layer order given in the top file.
set_property(GLOBAL PROPERTY ZV_ALL_LAYERS "")
function(zv_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${name}/*.cpp)
  set(deps "")
  foreach(d ${ARGN})
    if(TARGET zv_${d})
      list(APPEND deps zv_${d})
    else()
      # an empty folder passes its own dependencies through
      get_property(pass GLOBAL PROPERTY ZV_PASS_${d})
      list(APPEND deps ${pass})
    endif()
  endforeach()
  list(REMOVE_DUPLICATES deps)
  if(srcs)
    add_library(zv_${name} STATIC ${srcs})
    target_include_directories(zv_${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(zv_${name} PUBLIC ${deps})
    if(EXISTS ${CMAKE_SOURCE_DIR}/${name}/deps.cmake)
      include(${CMAKE_SOURCE_DIR}/${name}/deps.cmake)
    endif()
    set_property(GLOBAL PROPERTY ZV_PASS_${name} zv_${name})
    set_property(GLOBAL APPEND PROPERTY ZV_ALL_LAYERS zv_${name})
  else()
    set_property(GLOBAL PROPERTY ZV_PASS_${name} ${deps})
  endif()
endfunction()

# zv_test_flags(target): the compile options every test program (and the
# owner of their precompiled header, which must match them) is built with.
function(zv_test_flags target)
  if(ZV_SANITIZE)
    # Test code unoptimised under the sanitizers: optimising the large test
    # bodies (assertion macros inlined many times over) triples the compile
    # time of the test programs, which is most of the build, while the time
    # the tests spend is spent in the libraries, which stay optimised.
    # The test code keeps the address checks (a routine writing past a test's
    # own buffer is caught) but not UBSan's: its checks are compiled into the
    # program's code in the libraries, and on the test bodies they cost about
    # two fifths of the test programs' compile time while checking only the
    # tests' own arithmetic.
    target_compile_options(${target} PRIVATE -O0 -fno-sanitize=undefined)
  endif()
  if(ZV_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    # No build time inside the header's image, so the compiler cache can
    # keep the files compiled with it (test.sh sets the matching sloppiness).
    target_compile_options(${target} PRIVATE -Xclang -fno-pch-timestamp)
  endif()
endfunction()

# zv_test(folder): tests/<folder>/*.cpp become one test program test_<folder>.
function(zv_test folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  get_property(lib GLOBAL PROPERTY ZV_PASS_${folder})
  add_executable(test_${folder} ${srcs})
  zv_test_flags(test_${folder})
  target_link_libraries(test_${folder} PRIVATE ${lib} zv_testsupport GTest::gtest_main)
  if(ZV_PCH)
    # The test framework's header is most of what a test file costs to
    # parse: compiled once for all test programs (they are compiled with the
    # same flags) by a library of its own that depends on nothing
    # (tests/pch/owner.cpp), so that a test program reusing it waits for
    # no other test program and for none of the product: test_thermo
    # builds kit/, common/, thermo/ and itself.
    if(NOT TARGET zv_test_pch)
      add_library(zv_test_pch STATIC ${CMAKE_CURRENT_SOURCE_DIR}/pch/owner.cpp)
      target_link_libraries(zv_test_pch PRIVATE GTest::gtest)
      zv_test_flags(zv_test_pch)
      target_precompile_headers(zv_test_pch PRIVATE
        <gtest/gtest.h> <string> <vector> <cmath> <filesystem> <algorithm> <fstream> <sstream>)
    endif()
    target_precompile_headers(test_${folder} REUSE_FROM zv_test_pch)
  endif()
  # ZV_PROGRAM: the built program, for tests that run it as a user does.
  set(env "ZV_SOURCE_DIR=${CMAKE_SOURCE_DIR};ZV_EXTDATA=${CMAKE_SOURCE_DIR}/../shared/extdata;ZV_PROGRAM=$<TARGET_FILE:zorvantix>")
  # ZV_OPTIMISED_BUILD: the optimised build of the same sources, whose tools
  # a test may run instead of this build's (support/child.h, optimised_tool).
  if(ZV_GUIDE_PICTURE_BUILD)
    string(APPEND env ";ZV_OPTIMISED_BUILD=${ZV_GUIDE_PICTURE_BUILD}")
    # and its program for the tests outside the rotating sanitized part
    string(APPEND env ";ZV_PROGRAM_SANITIZED_PARTS=${ZV_PROGRAM_SANITIZED_PARTS};ZV_ROTATION=${ZV_TEST_ROTATION}")
  endif()
  # A test program links the libraries of its folder's layer (and what they
  # stand on) and waits for the program only when one of its tests starts
  # it (tests/support/child.h, ZV_PROGRAM, or a batch run of
  # tests/support/batch_folder.h) or opens a window (the window
  # module lies beside the program, tests/support/xserver.h and
  # window_steps.h): a change in thermo/ rebuilds test_thermo without
  # linking the program first.
  set(starts_program FALSE)
  foreach(src ${srcs})
    file(STRINGS ${src} hits REGEX "built_program|run_program_headless|ZV_PROGRAM|support/batch_folder\\.h|support/xserver\\.h|support/window_steps\\.h" LIMIT_COUNT 1)
    if(hits)
      set(starts_program TRUE)
      break()
    endif()
  endforeach()
  if(starts_program)
    add_dependencies(test_${folder} zorvantix)
    # and the tests' own window module, which the kit looks for first
    if(TARGET zv_window_test)
      add_dependencies(test_${folder} zv_window_test)
    endif()
  endif()
  # Each test program runs whole, its tests in a random order (the seed is
  # printed), so a test that leans on what another left behind fails.  The
  # larger programs are cut into shards that run side by side; a shard is
  # one process, because starting a large sanitizer-built test program costs
  # about as much as an average test.  Each shard has its own working folder
  # for the files its tests write.
  list(LENGTH srcs nsrc)
  set(shards 1)
  if(nsrc GREATER 6)
    set(shards 2)
  endif()
  if(nsrc GREATER 14)
    set(shards 4)
  endif()
  if(nsrc GREATER 24)
    set(shards 6)
  endif()
  # A program whose few files run long (the converter tests start the
  # converter programs) names its shards and the cost of each in
  # ZV_SHARDS_<folder> and ZV_COST_<folder>: started late by its count of
  # files, it would run alone at the end of a run on few processors.
  set(cost ${nsrc})
  if(DEFINED ZV_SHARDS_${folder})
    set(shards ${ZV_SHARDS_${folder}})
  endif()
  if(DEFINED ZV_COST_${folder})
    set(cost ${ZV_COST_${folder}})
  endif()
  # A test named in the list ZV_OWN_PROCESS_<folder> is left out of the
  # shards and runs as a ctest test of its own, test_<folder>.<Suite.Name>,
  # started first: a long test, while the shards fill the other processors.
  set(own ${ZV_OWN_PROCESS_${folder}})
  set(shard_env "")
  if(own)
    list(JOIN own ":" own_filter)
    set(shard_env ";GTEST_FILTER=-${own_filter}")
  endif()
  # A program whose tests mostly wait (ZV_WAITS_<folder>: windows polled for
  # what they show) takes one place among the tests run at once, half a busy
  # test's (tests/CMakeLists.txt), and starts after the guide and sweep
  # shares and before the tests of their own process: ctest starts a test
  # only where its places are free, and shards started ahead of the shares
  # would take the places a share waits for (the seam sweep then ran alone
  # at the end).
  set(places 2)
  if(ZV_WAITS_${folder})
    set(places 1)
    set(cost 1200)
  endif()
  math(EXPR last "${shards} - 1")
  foreach(i RANGE ${last})
    set(wd ${CMAKE_CURRENT_BINARY_DIR}/shard_${folder}_${i})
    file(MAKE_DIRECTORY ${wd})
    add_test(NAME test_${folder}.${i} COMMAND test_${folder} --gtest_shuffle WORKING_DIRECTORY ${wd})
    set_tests_properties(test_${folder}.${i} PROPERTIES
      ENVIRONMENT "${env};GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${i}${shard_env}"
      TIMEOUT 1500 COST ${cost} PROCESSORS ${places})
  endforeach()
  # A test of its own whose cases can be cut (ZV_OWN_SHARES_<Suite.Name>, a
  # count) runs as that many ctest tests, test_<folder>.<Suite.Name>.<i>,
  # side by side; each reads its share from ZV_TEST_SHARE=<i>/<count> and
  # checks only those of its cases (the test says how it cuts them).
  foreach(t ${own})
    if(DEFINED ZV_OWN_SHARES_${t})
      foreach(i RANGE 1 ${ZV_OWN_SHARES_${t}})
        set(wd ${CMAKE_CURRENT_BINARY_DIR}/own_${folder}_${t}_${i})
        file(MAKE_DIRECTORY ${wd})
        add_test(NAME test_${folder}.${t}.${i} COMMAND test_${folder} --gtest_filter=${t} WORKING_DIRECTORY ${wd})
        set_tests_properties(test_${folder}.${t}.${i} PROPERTIES
          ENVIRONMENT "${env};ZV_TEST_SHARE=${i}/${ZV_OWN_SHARES_${t}}" TIMEOUT 1500 COST 1000)
      endforeach()
    else()
      set(wd ${CMAKE_CURRENT_BINARY_DIR}/own_${folder}_${t})
      file(MAKE_DIRECTORY ${wd})
      add_test(NAME test_${folder}.${t} COMMAND test_${folder} --gtest_filter=${t} WORKING_DIRECTORY ${wd})
      set_tests_properties(test_${folder}.${t} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 1500 COST 1000)
    endif()
  endforeach()
endfunction()
