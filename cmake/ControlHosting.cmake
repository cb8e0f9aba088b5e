# quintara_host_controls(target): a program that hosts visible ActiveX controls from in-process
# server libraries (Latticor.dll). Such a control draws into the host's windows, so it must use
# the host's own copy of the platform layer (one window table, one registry, one apartment):
# the control library links none of the layer, and the program links the whole layer and
# exports it for the library's references, as the system libraries are shared on the original
# platform.
function(quintara_host_controls target)
  set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  target_link_libraries(${target} PRIVATE platform_com platform_win32)
  target_link_options(${target} PRIVATE
    "LINKER:--whole-archive" "$<TARGET_FILE:platform_com>" "$<TARGET_FILE:platform_win32>" "LINKER:--no-whole-archive")
endfunction()
