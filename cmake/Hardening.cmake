# Debian's hardening flags from dpkg-buildflags (all of them: bindnow, fortify, stack protector, format
# checks), for every build but the sanitized, thread-checked and fuzz ones, which bring their own checks. The optimisation
# and debug flags stay the build type's.
option(ORVANE_HARDENING "Build with the hardening flags of dpkg-buildflags" ON)
find_program(ORVANE_DPKG_BUILDFLAGS dpkg-buildflags)
if(ORVANE_HARDENING AND ORVANE_DPKG_BUILDFLAGS AND NOT ORVANE_SANITIZE AND NOT ORVANE_TSAN AND NOT ORVANE_FUZZ)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${ORVANE_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    list(FILTER flags EXCLUDE REGEX "^-g|^-O|^-ffile-prefix-map=")
    # Fortify needs the optimiser; a Debug build goes without it.
    list(TRANSFORM flags REPLACE "^-D_FORTIFY_SOURCE=.*" "$<$<NOT:$<CONFIG:Debug>>:\\0>")
    if(kind STREQUAL "LDFLAGS")
      add_link_options(${flags})
    else()
      add_compile_options(${flags})
    endif()
  endforeach()
endif()
