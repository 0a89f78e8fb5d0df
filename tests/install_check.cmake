# Installs the build in BUILD_DIR with the prefix /usr into SCRATCH (as
# DESTDIR) and checks the installed files: the binary, the manual page, the
# licence and the fonts' notices, the shell completions, and with NLS the
# message catalogues.
file(REMOVE_RECURSE ${SCRATCH})
set(NLS_FILES)
if(NLS)
  set(NLS_FILES usr/share/locale/ko/LC_MESSAGES/muntal.mo)
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${SCRATCH}
                        ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${log}")
endif()
foreach(path IN ITEMS
        usr/bin/muntal
        usr/share/man/man1/muntal.1.gz
        usr/share/man/ko/man1/muntal.1.gz
        usr/share/doc/muntal/LICENSE
        usr/share/doc/muntal/FONTS.md
        usr/share/bash-completion/completions/muntal
        usr/share/zsh/site-functions/_muntal
        ${NLS_FILES})
  if(NOT EXISTS ${SCRATCH}/${path})
    message(FATAL_ERROR "not installed: /${path}\n${log}")
  endif()
endforeach()
execute_process(COMMAND ${SCRATCH}/usr/bin/muntal --version
                RESULT_VARIABLE status OUTPUT_VARIABLE version)
if(NOT status EQUAL 0 OR NOT version MATCHES "Licence: MIT")
  message(FATAL_ERROR "the installed muntal --version gave ${status}:\n${version}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
