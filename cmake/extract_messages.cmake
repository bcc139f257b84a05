# Extracts the translatable texts of the program's sources into OUTPUT (a
# .pot file) with the XGETTEXT command line. File names are given relative
# to ROOT, so the catalogue's references do not depend on where the source
# tree lies; the header's creation date is dropped so an unchanged source
# gives an unchanged file.
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
list(SORT sources)
execute_process(COMMAND ${XGETTEXT} -o ${OUTPUT} ${sources}
                WORKING_DIRECTORY ${ROOT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "xgettext failed (${status})")
endif()
file(READ ${OUTPUT} text)
string(REGEX REPLACE "\"POT-Creation-Date: [^\"]*\\\\n\"\n" "" text "${text}")
file(WRITE ${OUTPUT} "${text}")
