# How the project's own targets are declared.

# Every warning, as errors when ZD_WERROR is on; third-party headers come in as system headers,
# so a packager's build with other compilers or flags still succeeds. Targets that define Qt
# objects (QT_OBJECTS) run the meta-object compiler; the others are spared it.
function(zd_target_defaults target)
    cmake_parse_arguments(PARSE_ARGV 1 ZD "QT_OBJECTS" "" "")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic $<$<BOOL:${ZD_WERROR}>:-Werror>)
    if(ZD_QT_OBJECTS)
        set_target_properties(${target} PROPERTIES AUTOMOC ON)
    endif()
endfunction()

# Declares one of the project's executables (the program, zdtool, a test or a benchmark): its
# sources, the libraries it links and the project's defaults. Whatever every executable of the
# project shares belongs here.
function(zd_add_executable name)
    cmake_parse_arguments(PARSE_ARGV 1 ZD "QT_OBJECTS" "" "SOURCES;LIBRARIES")
    add_executable(${name} ${ZD_SOURCES})
    if(ZD_QT_OBJECTS)
        zd_target_defaults(${name} QT_OBJECTS)
    else()
        zd_target_defaults(${name})
    endif()
    target_link_libraries(${name} PRIVATE ${ZD_LIBRARIES})
endfunction()
