# Two more agents for the self-update process tests: versions 0.8.0 and 0.9.0
# of the same program, both trusting the build tree's test key, laid out as
# bundles under build/update-test/. Nothing else is built with these settings.
function(tolvane_update_test_agent version build_info)
    string(REPLACE "." "_" id ${version})
    set(target Tolvane_${id})
    set(dir ${CMAKE_BINARY_DIR}/update-test/${version}/Tolvane.app/Contents/MacOS)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/src/main.cpp ${PROJECT_SOURCE_DIR}/src/native_areas.cpp)
    get_target_property(libs Tolvane LINK_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${libs})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME Tolvane RUNTIME_OUTPUT_DIRECTORY ${dir}
                          TOLVANE_BUILD_INFO ${build_info})
    if(TARGET tolvane_window)
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:tolvane_window> ${dir}/)
        add_dependencies(${target} tolvane_window)
    endif()
    set_property(GLOBAL APPEND PROPERTY TOLVANE_UPDATE_TEST_AGENTS ${target})
endfunction()

tolvane_update_test_agent(0.8.0 build_info_test)
tolvane_update_test_agent(0.9.0 build_info_test_0_9_0)
get_property(update_test_agents GLOBAL PROPERTY TOLVANE_UPDATE_TEST_AGENTS)
add_dependencies(update_test ${update_test_agents} make-release)

# The 0.9.0 agent as a signed release, made by the release tool.
set(release_dir ${CMAKE_BINARY_DIR}/update-test)
add_custom_command(OUTPUT ${release_dir}/Tolvane-0.9.0.tar.gz ${release_dir}/Tolvane-0.9.0.json
    COMMAND make-release --key ${TOLVANE_TEST_KEY_DIR}/update.key --version 0.9.0
            --url /releases/Tolvane-0.9.0.tar.gz --manifest ${release_dir}/Tolvane-0.9.0.json
            ${release_dir}/0.9.0/Tolvane.app ${release_dir}/Tolvane-0.9.0.tar.gz
    DEPENDS Tolvane_0_9_0 ${TOLVANE_TEST_KEY_DIR}/update.key
    VERBATIM)
add_custom_target(update_test_release DEPENDS ${release_dir}/Tolvane-0.9.0.tar.gz)
add_dependencies(update_test update_test_release)
