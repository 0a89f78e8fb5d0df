# Makes the Debian package of the build in BUILD_DIR with cpack into SCRATCH
# and checks it: every installed file in it, the run-time dependencies
# declared, and the packaged binary, unpacked, draws as the built one does.
# Skips (saying so) without dpkg-deb and dpkg-shlibdeps (package dpkg-dev).
find_program(DPKG_DEB dpkg-deb)
find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
if(NOT DPKG_DEB OR NOT DPKG_SHLIBDEPS)
  message("SKIPPED: dpkg-deb or dpkg-shlibdeps is missing (package dpkg-dev)")
  return()
endif()
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CPACK} -G DEB -B ${SCRATCH} --config ${BUILD_DIR}/CPackConfig.cmake
                RESULT_VARIABLE status OUTPUT_VARIABLE log ERROR_VARIABLE log)
file(GLOB deb ${SCRATCH}/muntal_*.deb)
if(NOT status EQUAL 0 OR NOT deb)
  message(FATAL_ERROR "cpack -G DEB failed:\n${log}")
endif()
execute_process(COMMAND ${DPKG_DEB} -c ${deb} OUTPUT_VARIABLE listing)
set(wanted ./usr/bin/muntal ./usr/share/man/man1/muntal.1.gz ./usr/share/man/ko/man1/muntal.1.gz
    ./usr/share/doc/muntal/LICENSE ./usr/share/doc/muntal/copyright ./usr/share/doc/muntal/changelog.gz
    ./usr/share/doc/muntal/FONTS.md ./usr/share/bash-completion/completions/muntal
    ./usr/share/zsh/site-functions/_muntal ${PACKAGED_EXTRA})
foreach(path IN LISTS wanted)
  string(FIND "${listing}" " ${path}\n" at)
  if(at LESS 0)
    message(FATAL_ERROR "not in the package: ${path}\n${listing}")
  endif()
endforeach()
execute_process(COMMAND ${DPKG_DEB} -f ${deb} Depends OUTPUT_VARIABLE depends)
foreach(library IN ITEMS libc6)
  string(FIND "${depends}" "${library}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the package does not depend on ${library}: Depends: ${depends}")
  endif()
endforeach()
execute_process(COMMAND ${DPKG_DEB} -x ${deb} ${SCRATCH}/root RESULT_VARIABLE status)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${SCRATCH}/root/usr/bin/muntal han-geul
                RESULT_VARIABLE packaged_status OUTPUT_VARIABLE packaged)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C ${BUILD_DIR}/muntal han-geul
                OUTPUT_VARIABLE built)
if(NOT packaged_status EQUAL 0 OR NOT packaged STREQUAL built)
  message(FATAL_ERROR "the packaged muntal draws otherwise (status ${packaged_status}):\n${packaged}")
endif()
# With libmuntal: its shared library alone in libmuntal1, what a program is
# built with in libmuntal-dev, which depends on it.
if(LIBRARY)
  foreach(package IN ITEMS libmuntal1 libmuntal-dev)
    file(GLOB ${package}_deb ${SCRATCH}/${package}_*.deb)
    if(NOT ${package}_deb)
      message(FATAL_ERROR "cpack made no ${package} package:\n${log}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} -c ${libmuntal1_deb} OUTPUT_VARIABLE listing)
  if(NOT listing MATCHES "/libmuntal\\.so\\.1\\.[0-9.]+\n" OR listing MATCHES "include/")
    message(FATAL_ERROR "libmuntal1 should hold the shared library alone:\n${listing}")
  endif()
  # The ldconfig trigger and the shlibs file; no maintainer script.
  execute_process(COMMAND ${DPKG_DEB} --ctrl-tarfile ${libmuntal1_deb} OUTPUT_FILE ${SCRATCH}/control.tar)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar tf ${SCRATCH}/control.tar OUTPUT_VARIABLE control)
  if(NOT control MATCHES "triggers\n" OR NOT control MATCHES "shlibs\n" OR control MATCHES "post")
    message(FATAL_ERROR "libmuntal1's control files are not the trigger and shlibs:\n${control}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} -f ${libmuntal1_deb} Depends OUTPUT_VARIABLE depends)
  if(NOT depends MATCHES "libc6 \\(>= ")
    message(FATAL_ERROR "libmuntal1 does not depend on libc6: ${depends}")
  endif()
  execute_process(COMMAND ${DPKG_DEB} -c ${libmuntal-dev_deb} OUTPUT_VARIABLE listing)
  foreach(path IN ITEMS include/muntal/muntal.h /libmuntal.a pkgconfig/muntal.pc
                        cmake/muntal/muntalConfig.cmake "/libmuntal.so -> libmuntal.so.1")
    string(FIND "${listing}" "${path}" at)
    if(at LESS 0)
      message(FATAL_ERROR "not in libmuntal-dev: ${path}\n${listing}")
    endif()
  endforeach()
  execute_process(COMMAND ${DPKG_DEB} -f ${libmuntal-dev_deb} Depends OUTPUT_VARIABLE depends)
  if(NOT depends MATCHES "libmuntal1 \\(= ")
    message(FATAL_ERROR "libmuntal-dev does not depend on libmuntal1: ${depends}")
  endif()
endif()
# lintian, where it is installed, finds no error and no warning in any of the
# packages (a copyright, a changelog, compressed manual pages, the
# maintainer's address, the libraries in the multiarch folder, dpkg's ldconfig
# trigger); the hardening of the distribution's flags only where the build
# took them (-DMUNTAL_DPKG_BUILDFLAGS=ON). Not for a build with the
# sanitizers, which is no package anyone installs.
find_program(LINTIAN lintian)
if(LINTIAN AND NOT SANITIZED)
  set(suppressed)
  if(NOT BUILDFLAGS)
    set(suppressed --suppress-tags hardening-no-bindnow,hardening-no-fortify-functions,hardening-no-relro)
  endif()
  file(GLOB debs ${SCRATCH}/*.deb)
  execute_process(COMMAND ${LINTIAN} --allow-root --pedantic --fail-on error,warning,pedantic
                          ${suppressed} ${debs}
                  RESULT_VARIABLE status OUTPUT_VARIABLE tags ERROR_VARIABLE tags)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "lintian finds fault with the packages:\n${tags}")
  endif()
endif()
file(REMOVE_RECURSE ${SCRATCH})
