# cmake -DVERSION= -DPLATFORM= -DKEY_FILE= -DTEMPLATE= -DOUT= -P build_info.cmake
# Writes one build's generated source. The key file holds base64 text only;
# anything else in it is refused so it cannot break out of the string.
file(READ ${KEY_FILE} key)
if(NOT key MATCHES "^[A-Za-z0-9+/=\n]*$")
    message(FATAL_ERROR "${KEY_FILE}: the update key must be base64 text")
endif()
string(REPLACE "\n" "\\n" INFO_KEY "${key}")
set(INFO_VERSION ${VERSION})
set(INFO_PLATFORM ${PLATFORM})
configure_file(${TEMPLATE} ${OUT}.new @ONLY)
# Rewritten only on change, so an unchanged key rebuilds nothing.
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
