# The layer's shared libraries (platform_win32, platform_com): one copy per process, which the
# programs and the in-process servers and controls they load all use, as the system libraries are
# shared on the original platform. Installed to <prefix>/lib/winlayer; installed programs and
# libraries find them there through a run path relative to their own folder.
include(GNUInstallDirs)
set(WINLAYER_LIBRARY_DIR "${CMAKE_INSTALL_LIBDIR}/winlayer")

# winlayer_shared_library(target): a shared library of the layer, installed with the layer.
function(winlayer_shared_library target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION ${WINLAYER_LIBRARY_DIR})
endfunction()

# winlayer_install_rpath(target destination): an installed program or library of the folder
# `destination` (relative to the prefix) finds the layer's libraries.
function(winlayer_install_rpath target destination)
  file(RELATIVE_PATH up "/root/${destination}" "/root/${WINLAYER_LIBRARY_DIR}")
  if(up STREQUAL "")
    set(up ".")
  endif()
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/${up}")
endfunction()

# quintara_host_controls(target): a program that hosts visible ActiveX controls from in-process
# server libraries (Latticor.dll). The control draws into the host's windows through the same
# layer: the program and the library both link the layer's shared libraries.
function(quintara_host_controls target)
  target_link_libraries(${target} PRIVATE platform_com platform_win32)
endfunction()
