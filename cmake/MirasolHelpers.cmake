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
endif()
if(MIRASOL_COVERAGE)
    add_compile_options(--coverage -O0)
    add_link_options(--coverage)
endif()

# Programs and shared objects find the platform library beside them (build/bin,
# C:\WINDOWS\SYSTEM) or in the machine's system directory seen from the
# installation directory, the Windows directory or a program-files folder.
set(CMAKE_BUILD_RPATH
    "\$ORIGIN;\$ORIGIN/SYSTEM;\$ORIGIN/../WINDOWS/SYSTEM;\$ORIGIN/../../WINDOWS/SYSTEM")
set(CMAKE_SKIP_INSTALL_RPATH ON)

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

# mirasol_add_test(NAME name SOURCES ... [LIBS ...] [GUI] [X11] [WM] [SERIAL]
#                  [TIMEOUT s] [ENV VAR=value ...] [LABELS ...])
# GUI: a Qt test; runs with the offscreen platform unless X11 is given.
# X11: starts its own X server (tests/support/con-x.sh), with and without a
#      window manager as the test asks; skipped when GUI tests are off.
# WM: with X11, runs the test a second time (as <name>_openbox) under the
#     window manager openbox.
# SERIAL: must not run beside other tests (ctest RUN_SERIAL).
function(mirasol_add_test)
    cmake_parse_arguments(T "GUI;X11;WM;SERIAL" "NAME;TIMEOUT" "SOURCES;LIBS;ENV;LABELS" ${ARGN})
    if((T_GUI OR T_X11) AND NOT MIRASOL_GUI_TESTS)
        return()
    endif()
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE mirasol_testsupport GTest::gtest GTest::gtest_main
                                            ${T_LIBS})
    set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY
                                               ${CMAKE_BINARY_DIR}/tests)
    set(env "MIRASOL_BIN=${CMAKE_BINARY_DIR}/bin" "MIRASOL_FUENTES=${CMAKE_SOURCE_DIR}"
            "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/tests/runtime" ${T_ENV})
    if(T_GUI AND NOT T_X11)
        list(APPEND env "QT_QPA_PLATFORM=offscreen")
    endif()
    if(MIRASOL_SANITIZE)
        list(APPEND env "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/lsan.supp")
    endif()
    if(T_X11)
        add_test(NAME ${T_NAME}
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/support/con-x.sh $<TARGET_FILE:${T_NAME}>)
    else()
        add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    endif()
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${T_TIMEOUT}
                                              LABELS "${T_LABELS}")
    if(T_SERIAL)
        set_tests_properties(${T_NAME} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(T_X11 AND T_WM)
        add_test(NAME ${T_NAME}_openbox
                 COMMAND ${CMAKE_SOURCE_DIR}/tests/support/con-x.sh $<TARGET_FILE:${T_NAME}>)
        set_tests_properties(${T_NAME}_openbox PROPERTIES
                             ENVIRONMENT "${env};MIRASOL_GESTOR=openbox" TIMEOUT ${T_TIMEOUT}
                             LABELS "${T_LABELS}")
        if(T_SERIAL)
            set_tests_properties(${T_NAME}_openbox PROPERTIES RUN_SERIAL TRUE)
        endif()
    endif()
endfunction()

# mirasol_add_fuzzer(NAME target SOURCES ... [LIBS ...] [INCLUDES ...])
# A libFuzzer target in build/tests, built only where the compiler has
# libFuzzer (Clang): build/tests/<target> -max_total_time=60 CORPUS_DIR
function(mirasol_add_fuzzer)
    cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;INCLUDES" ${ARGN})
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        return()
    endif()
    add_executable(${F_NAME} ${F_SOURCES})
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
    target_include_directories(${F_NAME} PRIVATE ${F_INCLUDES})
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endfunction()
