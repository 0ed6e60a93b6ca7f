// GnuTLS is in the process only as a dependency of libcurl's RTMP and LDAP
// back ends, which the agent never uses (its TLS is OpenSSL's, through curl).
// Loaded, GnuTLS initialises itself from a library constructor: its cipher
// tables, the system priority file and p11-kit, about 2 MiB that an idle
// agent would carry all day. The library asks the program through this weak
// symbol whether to skip that; librtmp and libldap still call
// gnutls_global_init themselves before they use it.
extern "C" __attribute__((visibility("default"))) int _gnutls_global_init_skip() { return 1; }
