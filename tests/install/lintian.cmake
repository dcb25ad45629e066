# lintian.cmake -- Debian's lintian on the package of a build tree: no error, no warning
#
#     cmake -DCPACK=cpack -DLINTIAN=lintian -DBUILD_DIR=build -DWORK=DIR -P lintian.cmake
#
# cpack makes the Debian package in WORK (emptied first); lintian then checks it and
# fails on any error or warning.  Its whole report is shown, notes (I:) included.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${CPACK} --config ${BUILD_DIR}/CPackConfig.cmake -G DEB -B ${WORK}
                RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(GLOB debs ${WORK}/*.deb)
if(failed OR NOT debs)
  message(FATAL_ERROR "cpack made no Debian package:\n${out}${err}")
endif()
execute_process(COMMAND ${LINTIAN} --fail-on error,warning --display-info --tag-display-limit 0 ${debs}
                RESULT_VARIABLE failed OUTPUT_VARIABLE report ERROR_VARIABLE err)
message("lintian ${debs}:\n${report}${err}")
if(failed)
  message(FATAL_ERROR "lintian finds errors or warnings in the package (above)")
endif()
file(REMOVE_RECURSE ${WORK})
