# The Debian package: cpack -G DEB in the build folder (scripts/build-deb.sh
# configures a build for it) makes orna_<version>_amd64.deb, installed under
# /usr. The libraries it needs are found from the binaries by dpkg-shlibdeps;
# the Python module adds its interpreter and the packages orna.dask uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ОРНА analyser developers")
# The project maintains the package as a team, under the project's name.
set(ORNA_MAINTAINER "ОРНА analyser developers <orna-analyser@users.noreply.github.com>"
    CACHE STRING "The Maintainer of the Debian package")
set(CPACK_PACKAGE_CONTACT "${ORNA_MAINTAINER}")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
# The Python module is byte-compiled when installed and its byte code removed
# before removal, as dh_python3's scripts do it.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
                                       ${CMAKE_SOURCE_DIR}/packaging/debian/prerm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged with DESTDIR under the real prefix, so that what is worked out at
# install time (the Python module's folder, the menu entry's Exec) sees /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# What dh_strip leaves of a program: no symbols, no compiler notes.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/debian/strip-staged.cmake)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The extension is built for one minor version of python3.
if(Python3_VERSION_MAJOR AND Python3_VERSION_MINOR)
  math(EXPR next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}), python3 (<< ${Python3_VERSION_MAJOR}.${next_minor})")
endif()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "python3-pandas, python3-distributed")
# Progress bars and paths beyond the local disk in orna.dask.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-tqdm, python3-fsspec")
# The synopsis is the project's description; CPack indents the long
# description under it and marks the empty line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The ОРНА analyser decides whether a Russian text belongs to the free bookish
styles (artistic or journalistic), to the formal ones (scientific or
official-business), or cannot be classified, from the average word length
and the shares of words that begin with dictionary groups of its word lists,
refined by the topic line.

The package holds the desktop program orna, the command line orna-cli, the
local service orna-server for editors (LanguageTool's API), the
Python module orna (with orna.dask for corpora on a cluster), the word lists
and the manual.")
include(CPack)
