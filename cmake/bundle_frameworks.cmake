# Install-time step of the bundle: copies every library the program, the
# window module, the Qt plugins and helpers need, except the base system's,
# into Contents/Frameworks, and points every ELF file's RUNPATH at it.
set(contents "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/Tolvane.app/Contents")
if(NOT TOLVANE_PATCHELF)
    message(FATAL_ERROR "bundle: patchelf is missing (scripts/setup.sh installs it)")
endif()
# A second install into the same folder must not resolve against its own copies.
file(REMOVE_RECURSE "${contents}/Frameworks")
file(MAKE_DIRECTORY "${contents}/Frameworks")

file(GLOB_RECURSE plugins "${contents}/PlugIns/*.so")
file(GLOB modules "${contents}/MacOS/*.so")
file(GLOB helpers "${contents}/Helpers/*")
list(FILTER helpers EXCLUDE REGEX "/qt\\.conf$")

function(resolve out extra_modules)
    file(GET_RUNTIME_DEPENDENCIES
        EXECUTABLES "${contents}/MacOS/Tolvane" ${helpers}
        MODULES ${modules} ${plugins} ${extra_modules}
        DIRECTORIES ${TOLVANE_LIBRARY_DIRS}
        PRE_EXCLUDE_REGEXES ${TOLVANE_BASE_LIBRARIES}
        RESOLVED_DEPENDENCIES_VAR libraries
        UNRESOLVED_DEPENDENCIES_VAR missing
        CONFLICTING_DEPENDENCIES_PREFIX conflicting)
    if(missing)
        message(FATAL_ERROR "bundle: libraries not found: ${missing}")
    endif()
    if(conflicting_FILENAMES)
        message(FATAL_ERROR "bundle: one name, two libraries: ${conflicting_FILENAMES}")
    endif()
    set(${out} ${libraries} PARENT_SCOPE)
endfunction()

resolve(libraries "")
# NSS (Qt WebEngine's certificates) opens its crypto modules by name from its
# own folder at run time; they and what they need come along. Their .chk
# files stay out: they checksum the file before its RUNPATH is set, and only
# FIPS mode reads them.
set(nss_modules "")
foreach(lib IN LISTS libraries)
    if(lib MATCHES "/libnss3\\.so$")
        get_filename_component(nss_dir "${lib}" DIRECTORY)
        file(GLOB nss_modules "${nss_dir}/libsoftokn3.so" "${nss_dir}/libfreeblpriv3.so"
                              "${nss_dir}/libnssdbm3.so" "${nss_dir}/libnssckbi.so")
    endif()
endforeach()
if(nss_modules)
    resolve(libraries "${nss_modules}")
    list(APPEND libraries ${nss_modules})
endif()

function(set_runpath file runpath)
    execute_process(COMMAND "${TOLVANE_PATCHELF}" --set-rpath "${runpath}" "${file}" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "bundle: patchelf failed on ${file}")
    endif()
endfunction()

# Copied under the name the loader looks for, as one plain file (no links:
# the update unpacks only what the archive holds).
foreach(lib IN LISTS libraries)
    get_filename_component(name "${lib}" NAME)
    file(COPY_FILE "${lib}" "${contents}/Frameworks/${name}")
    file(CHMOD "${contents}/Frameworks/${name}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    set_runpath("${contents}/Frameworks/${name}" "$ORIGIN/../Frameworks")
endforeach()
foreach(helper IN LISTS helpers)
    set_runpath("${helper}" "$ORIGIN/../Frameworks")
endforeach()
# Plugins lie one folder deeper than the program.
foreach(plugin IN LISTS plugins)
    set_runpath("${plugin}" "$ORIGIN/../../Frameworks")
endforeach()
list(LENGTH libraries count)
message(STATUS "bundle: ${count} libraries in ${contents}/Frameworks")
