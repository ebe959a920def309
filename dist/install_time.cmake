# Runs at install time (cmake --install, cpack), when the prefix is known:
# writes the boot unit with the installed paths, and creates the default
# configuration directory only where none exists, so that a user's settings
# are never overwritten. Set by the install rules before this script:
# KW_DIST_DIR, KW_BINDIR, KW_SBINDIR, KW_SYSCONFDIR, KW_UNITDIR (relative
# to the prefix unless absolute).

function(kw_under_prefix dir out)
  if(IS_ABSOLUTE "${dir}")
    set(${out} "${dir}" PARENT_SCOPE)
  else()
    set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
  endif()
endfunction()

# As GNUInstallDirs places it: the prefixes / and /usr keep their
# configuration in /etc.
function(kw_sysconfdir out)
  if(NOT IS_ABSOLUTE "${KW_SYSCONFDIR}" AND CMAKE_INSTALL_PREFIX MATCHES "^/(usr/?)?$")
    set(${out} "/${KW_SYSCONFDIR}" PARENT_SCOPE)
  else()
    kw_under_prefix("${KW_SYSCONFDIR}" dir)
    set(${out} "${dir}" PARENT_SCOPE)
  endif()
endfunction()

kw_under_prefix("${KW_BINDIR}" KW_BINDIR_FULL)
kw_under_prefix("${KW_SBINDIR}" KW_SBINDIR_FULL)
kw_under_prefix("${KW_UNITDIR}" KW_UNITDIR_FULL)
kw_sysconfdir(KW_SYSCONFDIR_FULL)
set(KW_CONFIG_DIR "${KW_SYSCONFDIR_FULL}/kronwave/")

# The unit.
set(KW_BINDIR "${KW_BINDIR_FULL}")
set(KW_SBINDIR "${KW_SBINDIR_FULL}")
set(unit "$ENV{DESTDIR}${KW_UNITDIR_FULL}/wavewarden.service")
message(STATUS "Installing: ${unit}")
configure_file("${KW_DIST_DIR}/wavewarden.service.in" "${unit}" @ONLY)
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${unit}")

# The configuration directory: created whole, or left as it is.
set(config_dir "$ENV{DESTDIR}${KW_CONFIG_DIR}")
if(EXISTS "${config_dir}")
  message(STATUS "Keeping the existing configuration directory: ${config_dir}")
else()
  message(STATUS "Creating the configuration directory: ${config_dir}")
  # file(INSTALL) puts DESTDIR in front itself.
  file(INSTALL "${KW_DIST_DIR}/config/" DESTINATION "${KW_SYSCONFDIR_FULL}/kronwave"
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()
