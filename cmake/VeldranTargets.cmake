# Helpers shared by the folders of the build.

# The libraries the program links, most dependent first; each src/ folder appends itself.
set(VELDRAN_PROGRAM_LIBS "" CACHE INTERNAL "")

# Library sources compile in unity batches: most of a file's compile time goes to the standard
# library's headers, which a batch reads once. A batch is one file to the compiler, so two files whose
# own helpers share a name (a constant, a function, a type at file scope) go to different batches: a
# clash would not compile, and an overload from the other file could be called without a word. A
# namespace a file opens for the rest of the file (using namespace) reaches into the files after it, so
# such files share batches only with files that open the same ones; a file that defines a macro
# compiles on its own.
set(VELDRAN_LIBRARY_UNITY_BATCH 8 CACHE STRING "Library files compiled together (0: each file on its own)")

# The names a source declares at file scope: declarations start at column 0 in this tree, and the
# enumerators of its enums (indented, named k...).
function(veldran_file_scope_names source out_names out_alone out_opens)
  file(STRINGS ${source} lines REGEX "^([A-Za-z#]|    k[A-Z][A-Za-z0-9_]*( =|,|$))")
  set(names "")
  set(alone OFF)
  set(opens "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#define")
      set(alone ON)
    elseif(line MATCHES "^using namespace ([A-Za-z0-9_:]+)")
      list(APPEND opens ${CMAKE_MATCH_1})
    elseif(line MATCHES "^    (k[A-Za-z0-9_]+)")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "^(namespace|template|extern|return|#)")
    elseif(line MATCHES "^(struct|class|union|enum class|enum) ([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names ${CMAKE_MATCH_2})
    elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) *=")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "[ *&]([A-Za-z_][A-Za-z0-9_]*) *\\(")
      list(APPEND names ${CMAKE_MATCH_1})
    elseif(line MATCHES "[ *&]([A-Za-z_][A-Za-z0-9_]*)(\\[[^]]*\\])* *[={]")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # Every further name of a declaration list ("kWidth = 1, kHeight = 2").
  foreach(line IN LISTS lines)
    if(line MATCHES "^(static |inline )*(constexpr|const) ")
      string(REGEX MATCHALL ", *[A-Za-z_][A-Za-z0-9_]* *=" more "${line}")
      foreach(item IN LISTS more)
        string(REGEX REPLACE "[, =]" "" item "${item}")
        list(APPEND names ${item})
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  list(SORT opens)
  string(REPLACE ";" "," opens "${opens}")
  set(${out_names} "${names}" PARENT_SCOPE)
  set(${out_alone} ${alone} PARENT_SCOPE)
  set(${out_opens} "${opens}" PARENT_SCOPE)
endfunction()

function(veldran_unity_sources target batch)
  if(NOT batch GREATER 0)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  set(groups 0)
  foreach(source ${ARGN})
    veldran_file_scope_names(${source} names alone opens)
    if(alone)
      continue()
    endif()
    # The first batch with room whose files declare none of this file's names.
    set(chosen "")
    foreach(g RANGE ${groups})
      if(g EQUAL 0 OR NOT chosen STREQUAL "")
        continue()
      endif()
      list(LENGTH group_${g}_files count)
      if(count GREATER_EQUAL batch OR NOT "${group_${g}_opens}" STREQUAL "${opens}")
        continue()
      endif()
      set(clash OFF)
      foreach(name IN LISTS names)
        list(FIND group_${g}_names ${name} at)
        if(at GREATER -1)
          set(clash ON)
          break()
        endif()
      endforeach()
      if(NOT clash)
        set(chosen ${g})
      endif()
    endforeach()
    if(chosen STREQUAL "")
      math(EXPR groups "${groups} + 1")
      set(chosen ${groups})
      set(group_${chosen}_opens "${opens}")
    endif()
    list(APPEND group_${chosen}_files ${source})
    list(APPEND group_${chosen}_names ${names})
    set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP ${target}_${chosen})
  endforeach()
endfunction()

# veldran_unity_target(target...): the same batches for a tool's or a test peer's own sources.
function(veldran_unity_target)
  foreach(target ${ARGN})
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$")
    veldran_unity_sources(${target} ${VELDRAN_LIBRARY_UNITY_BATCH} ${sources})
  endforeach()
endfunction()

# veldran_library(name [DEPS lib...] [EXCLUDE regex]): one static library from every .cpp of the folder.
function(veldran_library name)
  cmake_parse_arguments(L "" "EXCLUDE" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(L_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${L_EXCLUDE}")
  endif()
  # A folder of headers only (its sources still to come) is an interface library.
  if(NOT sources)
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${L_DEPS} Threads::Threads)
    return()
  endif()
  add_library(${name} STATIC ${sources})
  veldran_unity_sources(${name} ${VELDRAN_LIBRARY_UNITY_BATCH} ${sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${L_DEPS} Threads::Threads)
  set(VELDRAN_PROGRAM_LIBS ${name} ${VELDRAN_PROGRAM_LIBS} CACHE INTERNAL "")
endfunction()

# Test files compile in unity batches: most of a test file's time goes to the test framework's and the
# fixtures' headers and the templates they instantiate, which a batch compiles once. Debug information
# is line tables only: enough for a debugger's backtrace and the sanitizers' reports.
set(VELDRAN_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together (0: each file on its own)")
function(veldran_test_compile name)
  if(VELDRAN_TEST_UNITY_BATCH GREATER 0)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELDRAN_TEST_UNITY_BATCH})
    # A batch is one file to the compiler, so a test's own anonymous types look as if a header used them.
    target_compile_options(${name} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endif()
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Debug>:-g1>)
  # ctest starts a test program once per test. A position-independent program spends much of a short
  # test relocating itself (a third of a sanitizer build's start-up), so test programs are not.
  target_link_options(${name} PRIVATE -no-pie)
  # The tests' own code is not optimised: it halves the compile of the test programs, which are
  # most of the build, and the code under test (the libraries) keeps the build's level.
  target_compile_options(${name} PRIVATE -O0)
endfunction()

# Remembers which program holds the tests of a label (the top level makes a target per label).
function(veldran_label_program label program)
  set_property(GLOBAL APPEND PROPERTY VELDRAN_TEST_LABELS ${label})
  get_property(labels GLOBAL PROPERTY VELDRAN_TEST_LABELS)
  list(REMOVE_DUPLICATES labels)
  set_property(GLOBAL PROPERTY VELDRAN_TEST_LABELS ${labels})
  set_property(GLOBAL APPEND PROPERTY VELDRAN_TESTS_${label} ${program})
endfunction()

# veldran_test(name SOURCES ... LIBS ... [LABEL unit|golden|ui|e2e] [PROPERTIES ctest properties...]):
# a GoogleTest executable. Tests run in the build folder of the test unless WORKDIR is given.
function(veldran_test name)
  cmake_parse_arguments(T "" "LABEL;WORKDIR;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_WORKDIR)
    set(T_WORKDIR ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  veldran_test_compile(${name})
  # Helpers shared by the test folders live in tests/support (support/BuildPaths.h finds the trees).
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  veldran_label_program(${T_LABEL} ${name})
  # A fresh build folder has no record of test times, so ctest would start the tests in the order
  # they are listed and the long ones would form the tail. A cost starts them first: the tests that
  # share a lock form a chain of their own, so they go before all others, then the end-to-end tests.
  # The end-to-end tests spend most of their time waiting for frames and replies, the others keep a
  # core busy. With a resource file (test.sh writes one) ctest runs as many of each kind as there are
  # cores, side by side; without one, these groups are ignored and -j alone counts.
  set(cost 0)
  set(group cpu:1)
  if(T_LABEL STREQUAL "e2e")
    set(cost 10)
    set(group e2e:1)
  elseif(T_LABEL STREQUAL "ui")
    set(cost 1)
  endif()
  if("RESOURCE_LOCK" IN_LIST T_PROPERTIES)
    set(cost 100)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${T_WORKDIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} COST ${cost} RESOURCE_GROUPS ${group} ${T_PROPERTIES})
endfunction()

# veldran_fuzz(name SOURCES harness.cpp... LIBS ... CORPUS dir): a fuzz harness that defines
# LLVMFuzzerTestOneInput. It is always linked with a plain main that replays every file of the corpus
# folder, registered as a test; with VELDRAN_LIBFUZZER (clang) the same objects also make a libFuzzer
# target (name_fuzzer), so one instrumented build both replays the corpora and fuzzes.
function(veldran_fuzz name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_library(${name}_harness OBJECT ${F_SOURCES})
  target_link_libraries(${name}_harness PRIVATE ${F_LIBS})
  target_include_directories(${name}_harness PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_executable(${name} $<TARGET_OBJECTS:${name}_harness> ${CMAKE_SOURCE_DIR}/tests/fuzz_replay_main.cpp)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_test(NAME ${name} COMMAND ${name} ${F_CORPUS})
  veldran_label_program(fuzz ${name})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300 RESOURCE_GROUPS cpu:1)
  if(VELDRAN_LIBFUZZER)
    add_executable(${name}_fuzzer $<TARGET_OBJECTS:${name}_harness>)
    target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name}_fuzzer PRIVATE ${F_LIBS})
    add_dependencies(fuzz_all ${name}_fuzzer)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_targets/${name}.txt
         CONTENT "$<TARGET_FILE:${name}_fuzzer> ${F_CORPUS}\n")
  endif()
endfunction()

# veldran_bench(name SOURCES ... LIBS ...): a Google Benchmark program.
function(veldran_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
