/*
 * Decodes the embedded key; a malformed one becomes "", which Check refuses.
 */
#include "release/update_pub.h"

#include "release/check.h"

namespace release {

std::string updatePub() {
    auto key = ParsePublicKey(kUpdateKeyText);
    return key ? *key : std::string();
}

}  // namespace release
