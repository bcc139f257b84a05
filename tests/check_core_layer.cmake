# Two rules of the source tree's layers, each failing with the lines that
# break it, and printing what it checked:
#  - a core source (src/<subsystem>/*, not ui/) includes no window,
#    drawing-context or event-loop header, whether in <...> or "...", and no
#    header of the window layer (src/*/ui/);
#  - includes point down the layers only: common, then link and ampconf, then
#    transfer, panel and ampedit, then app, cli and the simulator. A folder
#    may include its own level and those below it, never one above.
set(layer_common 0)
set(layer_link 1)
set(layer_ampconf 1)
set(layer_transfer 2)
set(layer_panel 2)
set(layer_ampedit 2)
set(layer_app 3)
set(layer_cli 3)
set(layer_sim 3)

file(GLOB core_files ${ROOT}/src/*/*.h ${ROOT}/src/*/*.cpp)
file(GLOB_RECURSE all_files ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/cli/*.h ${ROOT}/cli/*.cpp
     ${ROOT}/sim/*.h ${ROOT}/sim/*.cpp)
set(forbidden_wx "wx/(frame|dialog|window|panel|dc|dcclient|dcmemory|dcbuffer|dcgraph|bitmap|button|menu|timer|app|evtloop|event|sizer|control|stattext|textctrl|choice|msgdlg|filedlg|notebook|toplevel|graphics|wx)\\.h|wx/gtk/|gtk/gtk\\.h")
set(forbidden_ui "(^|/)ui/")
set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]")
set(bad_window "")
set(bad_direction "")
set(files 0)
set(includes 0)
foreach(f ${core_files})
    math(EXPR files "${files} + 1")
    file(STRINGS ${f} lines REGEX "${include_line}")
    foreach(l ${lines})
        math(EXPR includes "${includes} + 1")
        string(REGEX REPLACE "${include_line}([^>\"]*)[>\"].*" "\\1" header "${l}")
        if(header MATCHES "${forbidden_wx}" OR header MATCHES "${forbidden_ui}")
            string(APPEND bad_window "${f}: ${l}\n")
        endif()
    endforeach()
endforeach()

set(checked 0)
foreach(f ${all_files})
    file(RELATIVE_PATH rel ${ROOT} ${f})
    if(rel MATCHES "^src/([^/]+)/")
        set(own ${CMAKE_MATCH_1})
    elseif(rel MATCHES "^([^/]+)/")
        set(own ${CMAKE_MATCH_1})
    endif()
    if(NOT DEFINED layer_${own})
        string(APPEND bad_direction "${rel}: the folder ${own} has no layer; give it one here\n")
        continue()
    endif()
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
    foreach(l ${lines})
        string(REGEX REPLACE "${include_line}([a-z_]+)/.*" "\\1" folder "${l}")
        if(NOT DEFINED layer_${folder})
            continue() # a header beside the file, in a folder of its own
        endif()
        math(EXPR checked "${checked} + 1")
        if(layer_${folder} GREATER layer_${own})
            string(APPEND bad_direction "${rel}: ${l} (${own} is below ${folder})\n")
        endif()
    endforeach()
endforeach()

if(bad_window OR bad_direction)
    message(FATAL_ERROR "core files include window code:\n${bad_window}"
                        "includes that point up the layers:\n${bad_direction}")
endif()
message(STATUS "core layer clean: ${includes} includes in ${files} core files checked; "
               "${checked} includes across folders point down the layers")
