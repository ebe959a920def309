# Runs at install time (cmake --install), when the prefix is known: writes
# the units, the login snippet and the first setup's steps with the
# installed paths and, with KW_CREATE_CONFIG on, creates from the defaults
# each configuration file that is missing (an existing one is never
# touched), the log directory and the state directory, and prints the first
# setup's steps when it made the configuration. The Debian package leaves
# that to its maintainer scripts. Set by the install rules before this
# script: KW_DIST_DIR, KW_BINDIR, KW_SBINDIR, KW_SYSCONFDIR, KW_DATADIR,
# KW_DOCDIR (relative to the prefix unless absolute), KW_UNIT_DIR,
# KW_LOG_DIR, KW_STATE_DIR (absolute) and KW_CREATE_CONFIG.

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

# Writes `template` of the dist directory to `path` (below DESTDIR) with
# the installed paths.
function(kw_install_configured template path)
  set(destination "$ENV{DESTDIR}${path}")
  message(STATUS "Installing: ${destination}")
  configure_file("${KW_DIST_DIR}/${template}" "${destination}" @ONLY)
  set(CMAKE_INSTALL_MANIFEST_FILES ${CMAKE_INSTALL_MANIFEST_FILES} "${destination}" PARENT_SCOPE)
endfunction()

kw_under_prefix("${KW_BINDIR}" KW_BINDIR)
kw_under_prefix("${KW_SBINDIR}" KW_SBINDIR)
kw_sysconfdir(KW_SYSCONFDIR_FULL)
set(KW_CONFIG_DIR "${KW_SYSCONFDIR_FULL}/kronwave/")

# The units share the lines of the guard's service.
file(READ "${KW_DIST_DIR}/units/guard_service.in" KW_GUARD_SERVICE)
string(CONFIGURE "${KW_GUARD_SERVICE}" KW_GUARD_SERVICE @ONLY)
string(STRIP "${KW_GUARD_SERVICE}" KW_GUARD_SERVICE)
foreach(unit wavewarden.service wavewarden-switch.service)
  kw_install_configured("units/${unit}.in" "${KW_UNIT_DIR}/${unit}")
endforeach()
kw_install_configured("kronwave-festday.sh.in" "${KW_SYSCONFDIR_FULL}/profile.d/kronwave-festday.sh")

# The first setup's steps, which the first installation prints: with the
# maker and the status view where they were installed (the programs are
# installed before this script runs).
kw_under_prefix("${KW_DOCDIR}" KW_DOC_DIR)
kw_under_prefix("${KW_DATADIR}" KW_DATA_DIR)
if(EXISTS "$ENV{DESTDIR}${KW_BINDIR}/kronwave-krw")
  set(KW_EVENT_FILE_STEPS "  zone=$(timedatectl show --property=Timezone --value)
  echo \"KRONWAVE_ZONE=$zone\" | sudo tee -a ${KW_CONFIG_DIR}wavewarden.env
  sudo kronwave-krw --output ${KW_CONFIG_DIR}Kronwave.krw \"$zone\"")
else()
  set(KW_EVENT_FILE_STEPS
      "  (the event file ${KW_CONFIG_DIR}Kronwave.krw for this year: see Kronwave.cfg(5);
  the maker kronwave-krw is not installed)")
endif()
set(KW_STATUS_STEP "")
if(EXISTS "$ENV{DESTDIR}${KW_BINDIR}/kronwave-status")
  set(KW_STATUS_STEP "  sudo kronwave-status")
endif()
# The template's leading comment lines are for its readers, not the text.
file(READ "${KW_DIST_DIR}/first-setup.txt.in" KW_FIRST_SETUP)
string(REGEX REPLACE "^(#[^\n]*\n)+" "" KW_FIRST_SETUP "${KW_FIRST_SETUP}")
string(CONFIGURE "${KW_FIRST_SETUP}" KW_FIRST_SETUP @ONLY)
set(KW_FIRST_SETUP_FILE "$ENV{DESTDIR}${KW_DATA_DIR}/kronwave/first-setup.txt")
message(STATUS "Installing: ${KW_FIRST_SETUP_FILE}")
file(WRITE "${KW_FIRST_SETUP_FILE}" "${KW_FIRST_SETUP}")
list(APPEND CMAKE_INSTALL_MANIFEST_FILES "${KW_FIRST_SETUP_FILE}")

if(KW_CREATE_CONFIG)
  set(first_installation FALSE)
  if(NOT EXISTS "$ENV{DESTDIR}${KW_CONFIG_DIR}Kronwave.cfg")
    set(first_installation TRUE)
  endif()
  foreach(name Kronwave.cfg wavewarden.env)
    if(EXISTS "$ENV{DESTDIR}${KW_CONFIG_DIR}${name}")
      message(STATUS "Keeping the existing: $ENV{DESTDIR}${KW_CONFIG_DIR}${name}")
    else()
      # file(INSTALL) puts DESTDIR in front itself.
      file(INSTALL "${KW_DIST_DIR}/config/${name}" DESTINATION "${KW_SYSCONFDIR_FULL}/kronwave"
           FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()
  endforeach()
  file(MAKE_DIRECTORY "$ENV{DESTDIR}${KW_LOG_DIR}" "$ENV{DESTDIR}${KW_STATE_DIR}")
  if(first_installation)
    file(READ "$ENV{DESTDIR}${KW_DATA_DIR}/kronwave/first-setup.txt" steps)
    message(NOTICE "\n${steps}")
  endif()
endif()
