# Two more agents for the self-update process tests: versions 0.8.0 and 0.9.0
# of the same program, both trusting the build tree's test key, laid out as
# bundles under build/update-test/. Nothing else is built with these settings.
# The window module's file name (a genex cannot name an OUTPUT).
function(tolvane_window_file out)
    get_target_property(name tolvane_window OUTPUT_NAME)
    set(${out} ${CMAKE_SHARED_MODULE_PREFIX}${name}${CMAKE_SHARED_MODULE_SUFFIX} PARENT_SCOPE)
endfunction()

function(tolvane_update_test_agent version build_info)
    string(REPLACE "." "_" id ${version})
    set(target Tolvane_${id})
    set(dir ${CMAKE_BINARY_DIR}/update-test/${version}/Tolvane.app/Contents/MacOS)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/src/main.cpp ${PROJECT_SOURCE_DIR}/src/native_areas.cpp)
    get_target_property(libs Tolvane LINK_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${libs})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME Tolvane RUNTIME_OUTPUT_DIRECTORY ${dir}
                          TOLVANE_BUILD_INFO ${build_info})
    # The window module is copied whenever it changes, not only when the
    # program is linked again.
    if(TARGET tolvane_window)
        tolvane_window_file(module)
        add_custom_command(OUTPUT ${dir}/${module}
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tolvane_window> ${dir}/
            DEPENDS tolvane_window VERBATIM)
        add_custom_target(${target}_window DEPENDS ${dir}/${module})
        add_dependencies(${target} ${target}_window)
    endif()
    add_custom_command(OUTPUT ${dir}/libtolvane-pdf.so
        COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:tolvane_pdf> ${dir}/
        DEPENDS tolvane_pdf VERBATIM)
    add_custom_target(${target}_pdf DEPENDS ${dir}/libtolvane-pdf.so)
    add_dependencies(${target} ${target}_pdf)
    set_property(GLOBAL APPEND PROPERTY TOLVANE_UPDATE_TEST_AGENTS ${target})
endfunction()

tolvane_update_test_agent(0.8.0 build_info_test)
tolvane_update_test_agent(0.9.0 build_info_test_0_9_0)
get_property(update_test_agents GLOBAL PROPERTY TOLVANE_UPDATE_TEST_AGENTS)
add_dependencies(update_test ${update_test_agents} make-release)

# The 0.9.0 agent as a signed release, made by the release tool.
set(release_dir ${CMAKE_BINARY_DIR}/update-test)
set(release_window "")
if(TARGET tolvane_window)
    tolvane_window_file(module)
    set(release_window ${release_dir}/0.9.0/Tolvane.app/Contents/MacOS/${module})
endif()
add_custom_command(OUTPUT ${release_dir}/Tolvane-0.9.0.tar.gz ${release_dir}/Tolvane-0.9.0.json
    COMMAND make-release --key ${TOLVANE_TEST_KEY_DIR}/update.key --version 0.9.0 --platform ${TOLVANE_UPDATE_PLATFORM}
            --url /releases/Tolvane-0.9.0.tar.gz --manifest ${release_dir}/Tolvane-0.9.0.json
            ${release_dir}/0.9.0/Tolvane.app ${release_dir}/Tolvane-0.9.0.tar.gz
    DEPENDS Tolvane_0_9_0 ${release_window} ${release_dir}/0.9.0/Tolvane.app/Contents/MacOS/libtolvane-pdf.so
            ${TOLVANE_TEST_KEY_DIR}/update.key
    VERBATIM)
add_custom_target(update_test_release DEPENDS ${release_dir}/Tolvane-0.9.0.tar.gz)
add_dependencies(update_test update_test_release)
