# Read by cpack (CPACK_PROJECT_CONFIG_FILE): the Depends of libmuntal1, which
# dpkg-shlibdeps reads off the built shared library in MUNTAL_SHARED_LIBRARY
# (the C and C++ libraries it links). Without dpkg-shlibdeps the package
# depends on nothing, as CPack's own reading would leave it.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS)
  find_program(MUNTAL_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(MUNTAL_DPKG_SHLIBDEPS)
    # dpkg-shlibdeps works in a source package's folder: a debian/control
    # there, empty, as CPack gives it.
    get_filename_component(folder ${MUNTAL_SHARED_LIBRARY} DIRECTORY)
    set(folder ${folder}/libmuntal-shlibdeps)
    file(MAKE_DIRECTORY ${folder}/debian)
    file(TOUCH ${folder}/debian/control)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${MUNTAL_DPKG_SHLIBDEPS} -O
                            ${MUNTAL_SHARED_LIBRARY}
                    WORKING_DIRECTORY ${folder} RESULT_VARIABLE status OUTPUT_VARIABLE depends
                    ERROR_VARIABLE problem OUTPUT_STRIP_TRAILING_WHITESPACE)
    file(REMOVE_RECURSE ${folder})
    if(NOT status EQUAL 0 OR NOT depends MATCHES "^shlibs:Depends=")
      message(FATAL_ERROR "dpkg-shlibdeps cannot read ${MUNTAL_SHARED_LIBRARY}:\n${problem}")
    endif()
    string(REGEX REPLACE "^shlibs:Depends=" "" CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "${depends}")
  endif()
endif()
