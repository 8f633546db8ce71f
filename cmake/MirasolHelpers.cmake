# Build helpers shared by every folder: warnings, sanitizers, run paths and
# the one function through which tests are registered.

set(MIRASOL_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(MIRASOL_WERROR)
    list(APPEND MIRASOL_WARNINGS -Werror)
endif()
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:${MIRASOL_WARNINGS}>")

if(MIRASOL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                        -fno-omit-frame-pointer)
    # With the sanitizers GCC's flow analysis reports uninitialised values in
    # the standard library (std::regex, std::function) that are not there.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        add_compile_options(-Wno-maybe-uninitialized)
    endif()
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
    # GCC links its sanitizer runtimes as shared objects; Clang by default
    # puts them, statically, into programs only, so a shared object linked
    # with --no-undefined (every one of ours that names all it needs) finds
    # the runtime's entries nowhere, and a C program gets no C++ part of
    # UBSan. Clang's shared runtime holds ASan and all of UBSan: with it
    # every program and shared object names the runtime as it names libc.
    # It lives in the compiler's own folder, hence the run path.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        execute_process(COMMAND ${CMAKE_CXX_COMPILER} --print-runtime-dir
                        OUTPUT_VARIABLE MIRASOL_RUNTIME_SANEADORES
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
        add_link_options(-shared-libsan "-Wl,-rpath,${MIRASOL_RUNTIME_SANEADORES}")
        # libFuzzer's coverage in every object, so that a fuzz target is
        # guided by the branches of the libraries it links as well as its own.
        add_compile_options(-fsanitize=fuzzer-no-link)
    endif()
endif()
if(MIRASOL_COVERAGE)
    add_compile_options(--coverage -O0)
    add_link_options(--coverage)
endif()

# Programs and shared objects find the platform library beside them (build/bin,
# C:\WINDOWS\SYSTEM) or in the machine's system directory seen from the
# installation directory, the Windows directory or a program-files folder.
# The installed programs' run paths are set by installation/CMakeLists.txt.
set(CMAKE_BUILD_RPATH
    "\$ORIGIN;\$ORIGIN/SYSTEM;\$ORIGIN/../WINDOWS/SYSTEM;\$ORIGIN/../../WINDOWS/SYSTEM")

# mirasol_program(NAME target OUTPUT file SOURCES ... LIBS ...)
# A program of the machine, built into build/bin under the file name it has
# inside the machine (for instance "mirasol.exe").
function(mirasol_program)
    cmake_parse_arguments(P "" "NAME;OUTPUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${P_NAME} ${P_SOURCES})
    target_link_libraries(${P_NAME} PRIVATE ${P_LIBS})
    if(P_OUTPUT)
        set_target_properties(${P_NAME} PROPERTIES OUTPUT_NAME ${P_OUTPUT} SUFFIX "")
    endif()
endfunction()

include(GoogleTest)

# mirasol_add_test(NAME name SOURCES ... [LIBS ...] [GUI] [X11] [WM] [SERIAL]
#                  [TIMEOUT s] [ENV VAR=value ...] [LABELS ...])
# GUI: a Qt test; runs with the offscreen platform unless X11 is given.
# X11: runs on an X server of its own (tests/support/con-x.sh), with and
#      without a window manager as the test asks; skipped when GUI tests are off.
# WM: with X11, runs the cases a second time (as <name>_openbox.*) under the
#     window manager openbox.
# SERIAL: must not run beside other tests (ctest RUN_SERIAL).
# TIMEOUT is each case's bound (300 s unless given).
#
# Every case of the program becomes a ctest test of its own, <name>.<Suite>.<Case>,
# listed when ctest starts (so building runs nothing). The program's main
# (tests/support/principal.cpp) gets the environment below compiled in, used
# where it is unset, so that the program also runs by hand:
#   build/tests/<name> [--gtest_filter=...]
function(mirasol_add_test)
    cmake_parse_arguments(T "GUI;X11;WM;SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    if((T_GUI OR T_X11) AND NOT MIRASOL_GUI_TESTS)
        return()
    endif()
    add_executable(${T_NAME} ${T_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/principal.cpp)
    target_link_libraries(${T_NAME} PRIVATE mirasol_testsupport GTest::gtest ${T_LIBS})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                               ${CMAKE_BINARY_DIR}/tests)
    set(env "MIRASOL_BIN=${CMAKE_BINARY_DIR}/bin" "MIRASOL_FUENTES=${CMAKE_SOURCE_DIR}" ${T_ENV})
    if(T_GUI AND NOT T_X11)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    mirasol_test_environment(${T_NAME} X11 ${T_X11} ENV ${env})

    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set(modificaciones)
    if(NOT T_X11)
        # The program drops them itself too; here ctest -V shows it.
        set(modificaciones "DISPLAY=unset:" "WAYLAND_DISPLAY=unset:")
    endif()
    if(MIRASOL_SANITIZE)
        list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
    endif()
    mirasol_discover_cases(${T_NAME} ${T_NAME} "${env}" "${modificaciones}" ${T_TIMEOUT}
                           "${T_LABELS}" ${T_SERIAL})
    if(T_X11 AND T_WM)
        mirasol_discover_cases(${T_NAME} ${T_NAME}_openbox "${env};MIRASOL_GESTOR=openbox"
                               "${modificaciones}" ${T_TIMEOUT} "${T_LABELS}" ${T_SERIAL})
    endif()
endfunction()

# mirasol_test_environment(target X11 on|off ENV VAR=value ...)
# Writes the header that the test main of `target` includes: the defaults of
# its variables, whether it needs an X server, and where con-x.sh is.
function(mirasol_test_environment target)
    cmake_parse_arguments(E "" "X11" "ENV" ${ARGN})
    set(variables "")
    foreach(v IN LISTS E_ENV)
        string(APPEND variables "    R\"mirasol(${v})mirasol\",\n")
    endforeach()
    set(x11 0)
    if(E_X11)
        set(x11 1)
    endif()
    set(saneada 0)
    set(supresiones "")
    if(MIRASOL_SANITIZE)
        set(saneada 1)
        file(READ ${CMAKE_SOURCE_DIR}/tests/support/lsan.supp supresiones)
    endif()
    set(carpeta ${CMAKE_BINARY_DIR}/tests/entorno/${target})
    file(GENERATE OUTPUT ${carpeta}/entorno_prueba.h CONTENT
"// Generated by mirasol_add_test (cmake/MirasolHelpers.cmake) for ${target}.
#pragma once
#define PRUEBA_X11 ${x11}
#define MIRASOL_PRUEBA_SANEADA ${saneada}
inline const char* const PRUEBA_CON_X = R\"mirasol(${CMAKE_SOURCE_DIR}/tests/support/con-x.sh)mirasol\";
inline const char* const PRUEBA_SUPRESIONES_LSAN = R\"mirasol(${supresiones})mirasol\";
// The environment ctest gives the test; each value is used where it is unset.
inline const char* const PRUEBA_VARIABLES[] = {
${variables}    nullptr};
")
    target_include_directories(${target} PRIVATE ${carpeta})
endfunction()

# mirasol_discover_cases(target prefix env modifications timeout labels serial)
# Registers each case of `target` as the ctest test <prefix>.<Suite>.<Case>.
# The properties are set by a script of ours that ctest reads after the list
# of cases: gtest_discover_tests cannot pass a property whose value is a list
# (ENVIRONMENT, LABELS) through to the cases.
function(mirasol_discover_cases target prefix env modificaciones timeout etiquetas serie)
    gtest_discover_tests(${target} TEST_PREFIX "${prefix}." TEST_LIST ${prefix}_CASOS
                         DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
    set(propiedades "ENVIRONMENT [==[${env}]==] TIMEOUT ${timeout}")
    if(modificaciones)
        string(APPEND propiedades " ENVIRONMENT_MODIFICATION [==[${modificaciones}]==]")
    endif()
    if(etiquetas)
        string(APPEND propiedades " LABELS [==[${etiquetas}]==]")
    endif()
    if(serie)
        string(APPEND propiedades " RUN_SERIAL TRUE")
    endif()
    set(guion ${CMAKE_CURRENT_BINARY_DIR}/${prefix}_propiedades.cmake)
    file(GENERATE OUTPUT ${guion} CONTENT
"if(${prefix}_CASOS)
  set_tests_properties(\${${prefix}_CASOS} PROPERTIES ${propiedades})
endif()
")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${guion})
endfunction()

# mirasol_add_fuzzer(NAME target SOURCES ... [LIBS ...] [INCLUDES ...]
#                    [CORPUS dir] [MAX_LEN bytes] [ENTRADAS n])
# A fuzz target (LLVMFuzzerTestOneInput) in build/tests, and the ctest test
# fuzz_<target> that runs it over its seed inputs, by default
# tests/<folder>/corpus/<target>/, and then over inputs made from them, ENTRADAS
# in all (MIRASOL_FUZZ_ENTRADAS unless given): the same inputs on every run,
# whatever the machine's speed.
# - with Clang it is a libFuzzer program (-seed=1 -runs=N; what it finds is
#   kept in memory, never written into the tree; a failing input is written
#   to the build folder as <target>-crash-*); for a longer run:
#     build/tests/<target> -max_total_time=600 NEW_DIR tests/<folder>/corpus/<target>
# - with other compilers it is built with the driver of
#   tests/support/conductor_fuzz.cpp: every seed, then a fixed sequence of
#   mutations of them:
#     build/tests/<target> --mutaciones N [--segundos S] SEED_DIR
set(MIRASOL_FUZZ_ENTRADAS 100000 CACHE STRING "Inputs each fuzz test tries")
function(mirasol_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;CORPUS;MAX_LEN;ENTRADAS" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT F_CORPUS)
        set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${F_NAME})
    endif()
    file(GLOB semillas CONFIGURE_DEPENDS ${F_CORPUS}/*)
    list(SORT semillas)
    if(NOT semillas)
        message(WARNING "${F_NAME}: no seed inputs in ${F_CORPUS}")
    endif()
    if(NOT F_MAX_LEN)
        set(F_MAX_LEN 4096)
    endif()
    if(NOT F_ENTRADAS)
        set(F_ENTRADAS ${MIRASOL_FUZZ_ENTRADAS})
    endif()
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_executable(${F_NAME} ${F_SOURCES})
        target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
        target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
        if(MIRASOL_SANITIZE)
            # libFuzzer asks for the C++ library ahead of the sanitizers'
            # shared runtime, which must come first: the C++ library is
            # linked here instead, after it.
            target_link_options(${F_NAME} PRIVATE -nostdlib++)
            target_link_libraries(${F_NAME} PRIVATE stdc++)
        endif()
        list(JOIN semillas "," lista)
        set(orden $<TARGET_FILE:${F_NAME}> -seed=1 -runs=${F_ENTRADAS} -max_len=${F_MAX_LEN}
                  -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-)
        if(lista)
            list(APPEND orden -seed_inputs=${lista})
        endif()
    else()
        add_executable(${F_NAME} ${F_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/conductor_fuzz.cpp)
        set(orden $<TARGET_FILE:${F_NAME}> --mutaciones ${F_ENTRADAS}
                  --largo-maximo ${F_MAX_LEN} ${semillas})
    endif()
    target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    add_test(NAME fuzz_${F_NAME} COMMAND ${orden})
    set_tests_properties(fuzz_${F_NAME} PROPERTIES TIMEOUT 600 LABELS fuzz
                         ENVIRONMENT_MODIFICATION "DISPLAY=unset:;WAYLAND_DISPLAY=unset:")
    if(MIRASOL_SANITIZE)
        set_tests_properties(fuzz_${F_NAME} PROPERTIES ENVIRONMENT
            "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
    endif()
endfunction()
