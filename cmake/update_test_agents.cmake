# Two more agents for the self-update process tests: versions 0.8.0 and 0.9.0
# of the same program, both trusting the build tree's test key, laid out as
# bundles under build/update-test/. Nothing else is built with these settings.
# A module's file name (a genex cannot name an OUTPUT).
function(tolvane_module_file target out)
    get_target_property(name ${target} OUTPUT_NAME)
    set(${out} ${CMAKE_SHARED_MODULE_PREFIX}${name}${CMAKE_SHARED_MODULE_SUFFIX} PARENT_SCOPE)
endfunction()

# The program's modules beside each agent; an update unpacks with the
# archive module of the agent that runs it.
set(tolvane_agent_modules tolvane_archive tolvane_pdf)
if(TARGET tolvane_window)
    list(APPEND tolvane_agent_modules tolvane_window)
endif()

function(tolvane_update_test_agent version build_info)
    string(REPLACE "." "_" id ${version})
    set(target Tolvane_${id})
    set(dir ${CMAKE_BINARY_DIR}/update-test/${version}/Tolvane.app/Contents/MacOS)
    add_executable(${target} ${PROJECT_SOURCE_DIR}/src/main.cpp ${PROJECT_SOURCE_DIR}/src/native_areas.cpp)
    get_target_property(libs Tolvane LINK_LIBRARIES)
    target_link_libraries(${target} PRIVATE ${libs})
    set_target_properties(${target} PROPERTIES OUTPUT_NAME Tolvane RUNTIME_OUTPUT_DIRECTORY ${dir}
                          TOLVANE_BUILD_INFO ${build_info})
    # The modules are copied whenever they change, not only when the program
    # is linked again.
    foreach(module_target ${tolvane_agent_modules})
        tolvane_module_file(${module_target} module)
        add_custom_command(OUTPUT ${dir}/${module}
            COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${module_target}> ${dir}/
            DEPENDS ${module_target} VERBATIM)
        add_custom_target(${target}_${module_target} DEPENDS ${dir}/${module})
        add_dependencies(${target} ${target}_${module_target})
    endforeach()
    set_property(GLOBAL APPEND PROPERTY TOLVANE_UPDATE_TEST_AGENTS ${target})
endfunction()

tolvane_update_test_agent(0.8.0 build_info_test)
tolvane_update_test_agent(0.9.0 build_info_test_0_9_0)
get_property(update_test_agents GLOBAL PROPERTY TOLVANE_UPDATE_TEST_AGENTS)
add_dependencies(update_test ${update_test_agents} make-release)

# The 0.9.0 agent as a signed release, made by the release tool.
set(release_dir ${CMAKE_BINARY_DIR}/update-test)
set(release_modules "")
foreach(module_target ${tolvane_agent_modules})
    tolvane_module_file(${module_target} module)
    list(APPEND release_modules ${release_dir}/0.9.0/Tolvane.app/Contents/MacOS/${module})
endforeach()
add_custom_command(OUTPUT ${release_dir}/Tolvane-0.9.0.tar.gz ${release_dir}/Tolvane-0.9.0.json
    COMMAND make-release --key ${TOLVANE_TEST_KEY_DIR}/update.key --version 0.9.0 --platform ${TOLVANE_UPDATE_PLATFORM}
            --url /releases/Tolvane-0.9.0.tar.gz --manifest ${release_dir}/Tolvane-0.9.0.json
            ${release_dir}/0.9.0/Tolvane.app ${release_dir}/Tolvane-0.9.0.tar.gz
    DEPENDS Tolvane_0_9_0 ${release_modules} ${TOLVANE_TEST_KEY_DIR}/update.key
    VERBATIM)
add_custom_target(update_test_release DEPENDS ${release_dir}/Tolvane-0.9.0.tar.gz)
add_dependencies(update_test update_test_release)
