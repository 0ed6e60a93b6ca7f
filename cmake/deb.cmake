# The Debian package and its apt repository are made by scripts/release.sh;
# here: the repository's address, the test signing key, and the test that
# installs, upgrades and removes the package on stock systems.
set(TOLVANE_APT_URL "https://download.tolvane.ru/apt" CACHE STRING
    "The apt repository the package adds (release.sh --apt-url overrides it)")
set(TOLVANE_APT_KEY "" CACHE PATH "The GnuPG home of the apt repository's signing key (release target)")

# A throw-away signing key for the tests' repositories, made once per build
# tree; its agent is stopped again so no daemon outlives the step.
set(TOLVANE_APT_TEST_KEY ${CMAKE_BINARY_DIR}/update-test/apt-key CACHE INTERNAL "")
add_custom_command(OUTPUT ${TOLVANE_APT_TEST_KEY}/pubring.kbx
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${TOLVANE_APT_TEST_KEY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TOLVANE_APT_TEST_KEY}
    COMMAND chmod 0700 ${TOLVANE_APT_TEST_KEY}
    COMMAND gpg --homedir ${TOLVANE_APT_TEST_KEY} --batch --quiet --passphrase "" --quick-gen-key
            "Tolvane test releases <test@127.0.0.1>" ed25519 sign never
    COMMAND gpgconf --homedir ${TOLVANE_APT_TEST_KEY} --kill gpg-agent
    VERBATIM)
add_custom_target(apt_test_key ALL DEPENDS ${TOLVANE_APT_TEST_KEY}/pubring.kbx)

add_test(NAME deb COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/deb-test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(deb PROPERTIES LABELS slow TIMEOUT 1500 SKIP_RETURN_CODE 77 RESOURCE_LOCK release_tests
                                    ENVIRONMENT "DISPLAY=;WAYLAND_DISPLAY=")
