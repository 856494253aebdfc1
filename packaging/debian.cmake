# The Debian package: cpack -G DEB in the build folder (scripts/build-deb.sh
# configures a build for it) makes orna_<version>_amd64.deb, installed under
# /usr. The maintainer address is a placeholder until the project has one.
# The libraries it needs are found from the binaries by dpkg-shlibdeps;
# the Python module adds its interpreter and the packages orna.dask uses.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orna)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "ОРНА analyser developers")
set(CPACK_PACKAGE_CONTACT "ОРНА analyser developers <orna@example.org>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# Staged with DESTDIR under the real prefix, so that what is worked out at
# install time (the Python module's folder, the menu entry's Exec) sees /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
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
# CPack indents the lines after the first and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "analyser of the functional style of Russian texts
The ОРНА analyser decides whether a Russian text belongs to the free bookish
styles (artistic or journalistic), to the formal ones (scientific or
official-business), or cannot be classified, from the average word length
and the shares of words that begin with dictionary groups of its word lists,
refined by the topic line.

The package holds the desktop program orna, the command line orna-cli, the
Python module orna (with orna.dask for corpora on a cluster), the word lists
and the manual.")
include(CPack)
