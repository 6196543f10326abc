# Warnings and sanitizers for the project's own targets.
add_library(ms_options INTERFACE)
target_compile_options(ms_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wimplicit-fallthrough)
# Every text from a char literal names its encoding (QStringLiteral, u""_s, fromUtf8 …). Test
# binaries, whose fixtures are tables of literals, are left the implicit conversion.
target_compile_definitions(ms_options INTERFACE QT_NO_FOREACH
  $<$<NOT:$<BOOL:$<TARGET_PROPERTY:MS_TEST_BINARY>>>:QT_NO_CAST_FROM_ASCII>)

if(MS_SANITIZE)
  set(_ms_san -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_compile_options(ms_options INTERFACE ${_ms_san})
  target_link_options(ms_options INTERFACE ${_ms_san})
endif()

# ms_add_gtest(NAME SOURCES... LIBS ...): a test binary registered with CTest.
function(ms_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES MS_TEST_BINARY ON)
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock ms_options)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

if(MS_BUILD_FUZZ)
  # Every library of ours is instrumented for coverage; the fuzz binaries add the driver.
  set(_ms_fuzz -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_compile_options(ms_options INTERFACE ${_ms_fuzz})
  target_link_options(ms_options INTERFACE -fsanitize=address,undefined)
endif()
