# The catalogues against the sources: the texts are extracted afresh from the
# sources (as the `pot` target does) into the build folder, then
#  - po/varnel.pot must hold every text the sources mark (run the `pot`
#    target and update the languages after changing a text);
#  - each po/<language>.po must translate every one of them, none fuzzy and
#    none empty, with the conversions of a format kept (msgfmt --check).
# Fails naming what is missing; prints what it checked.
set(fresh ${WORK}/fresh.pot)
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${ROOT} -DOUTPUT=${fresh} "-DXGETTEXT=${XGETTEXT}"
                        -P ${ROOT}/cmake/extract_messages.cmake
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "extracting the texts failed")
endif()

set(failures "")
execute_process(COMMAND ${MSGCMP} --use-untranslated ${ROOT}/po/varnel.pot ${fresh}
                RESULT_VARIABLE status ERROR_VARIABLE said)
if(NOT status EQUAL 0)
    string(APPEND failures "po/varnel.pot is behind the sources:\n${said}\n")
endif()

file(GLOB catalogues ${ROOT}/po/*.po)
foreach(po ${catalogues})
    get_filename_component(language ${po} NAME_WE)
    execute_process(COMMAND ${MSGCMP} ${po} ${fresh}
                    RESULT_VARIABLE status ERROR_VARIABLE said)
    if(NOT status EQUAL 0)
        string(APPEND failures "po/${language}.po lacks texts of the sources:\n${said}\n")
    endif()
    foreach(kind only-fuzzy untranslated)
        execute_process(COMMAND ${MSGATTRIB} --${kind} --no-obsolete ${po}
                        OUTPUT_VARIABLE entries RESULT_VARIABLE status)
        # The header entry comes along with any other.
        string(REGEX MATCHALL "\nmsgid " named "\n${entries}")
        list(LENGTH named count)
        if(count GREATER 1)
            string(APPEND failures "po/${language}.po has ${kind} entries:\n${entries}\n")
        endif()
    endforeach()
    execute_process(COMMAND ${MSGFMT} --check --statistics -o ${WORK}/${language}.mo ${po}
                    RESULT_VARIABLE status ERROR_VARIABLE said)
    if(NOT status EQUAL 0)
        string(APPEND failures "po/${language}.po does not compile:\n${said}\n")
    endif()
    message(STATUS "po/${language}.po: ${said}")
endforeach()

if(failures)
    message(FATAL_ERROR "${failures}")
endif()
